// Numbers and condition text: digits and the characters of comparisons, one
// byte per character.
#pragma once
#include <cstdint>

#include "forms/control.h"
#include "forms/edit_text.h"

class NumberField final : public Control {
 public:
  NumberField(uint16_t x, uint16_t y, uint16_t width, int16_t foreground, int16_t background);
  ~NumberField() override;

  int16_t handle_key(KeyCode key) override;
  const char* get_value() override;
  void set_value(const char* text) override;
  void clear() override;
  void activate() override;
  void deactivate() override;

  uint16_t length() const { return edit_.length(); }
  int16_t position() const { return edit_.position(); }
  bool active() const { return active_; }

 private:
  void show_cursor() const;
  void hide_cursor() const;

  EditText edit_;
  uint8_t active_ = 0;
};

// True for the characters a NumberField takes.
bool number_field_accepts(KeyCode key);
