// A date in the fixed form YYYY.MM.DD: digits are typed over the text, the
// cursor jumps the dots, and Enter corrects an impossible month or day.
#pragma once
#include <cstdint>

#include "forms/edit_control.h"

class DateField final : public EditControl {
 public:
  // Draws 0000.00.00 at once; inactive, cursor at 0.
  DateField(uint16_t x, uint16_t y, int16_t foreground, int16_t background);

  int16_t handle_key(KeyCode key) override;
  // Normalises first; the 10 characters.
  const char* get_value() override;
  void set_value(const char* text) override;
  void clear() override;

  int16_t position() const { return position_; }
  // The text as it stands, without normalising.
  const char* text() const { return text_; }

 private:
  void place_cursor() const override;
  void move_right();
  void normalise();
  void redraw() const;
  int32_t read_group(int at, int digits) const;
  void write_group(int at, const char* digits);

  uint16_t y_;
  int16_t position_ = 0;
  uint16_t x_;
  int16_t foreground_;
  int16_t background_;
  char text_[12];
  uint8_t year_ = 0;
  uint8_t month_ = 0;
  uint8_t day_ = 0;
};
