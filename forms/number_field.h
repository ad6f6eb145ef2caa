// Numbers and condition text: digits and the characters of comparisons, one
// byte per character.
#pragma once
#include <cstdint>

#include "forms/edit_line.h"

class NumberField final : public EditLine {
 public:
  NumberField(uint16_t x, uint16_t y, uint16_t width, int16_t foreground, int16_t background);

  int16_t handle_key(KeyCode key) override;

 private:
  void place_cursor() const override;
};

// True for the characters a NumberField takes.
bool number_field_accepts(KeyCode key);
