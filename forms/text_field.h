// Free text in ASCII and GB2312 on one line of the graphics screen.
#pragma once
#include <cstdint>

#include "forms/edit_line.h"

class TextField final : public EditLine {
 public:
  // Draws width blank cells at once; inactive, cursor at 0.
  TextField(uint16_t x, uint16_t y, uint16_t width, int16_t foreground, int16_t background);

  int16_t handle_key(KeyCode key) override;
  // 1 when the cursor stands on a two-byte character.
  uint8_t wide() const { return wide_; }

 private:
  void place_cursor() const override;
  void text_replaced() override { wide_ = edit_.wide_at_cursor(); }
  void step_left();
  void erase_at_cursor();

  uint8_t wide_ = 0;
};
