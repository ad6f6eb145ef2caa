/*
 * Edits a ten-character date in place: digits overwrite the text and the cursor skips the dots at
 * positions 4 and 7. While active, handle_key hides the cursor, changes the text or position and
 * shows the cursor again, except on Enter, which normalises and ends editing. The same normalising
 * runs in get_value and set_value, so reading the value can change the text on screen.
 */
#include "forms/date_field.h"

#include <cstring>

#include "forms/text_to_long.h"
#include "screen/cursor.h"
#include "screen/draw.h"

namespace {
constexpr char kEmptyDate[12] = "0000.00.00";  // and a second NUL
}

// Both coordinates are cut to the cell grid, so y 40 becomes 36 and x 21 becomes 16, and
// place_cursor divides without remainder.
DateField::DateField(uint16_t x, uint16_t y, int16_t foreground, int16_t background)
    : y_(static_cast<uint16_t>(y / 18 * 18)),
      x_(static_cast<uint16_t>(x / 8 * 8)),
      foreground_(foreground),
      background_(background) {
  std::memcpy(text_, kEmptyDate, sizeof text_);
  redraw();
}

void DateField::place_cursor() const {
  cursor_place(static_cast<uint8_t>(y_ / 18), static_cast<uint8_t>(x_ / 8 + position_), kCursorNarrow);
}

void DateField::redraw() const {
  draw_text_field(x_, y_, text_, static_cast<uint8_t>(foreground_), static_cast<uint8_t>(background_), 10);
}

// At 9 the position stays, so further digits overwrite the last one.
void DateField::move_right() {
  if (position_ == 3)
    position_ = 5;
  else if (position_ == 6)
    position_ = 8;
  else if (position_ != 9)
    ++position_;
}

int32_t DateField::read_group(int at, int digits) const {
  char group[5] = {};
  std::memcpy(group, text_ + at, static_cast<size_t>(digits));
  return text_to_long(group);
}

// Copies two characters without their NUL, which would otherwise cut the date short after the
// month.
void DateField::write_group(int at, const char* digits) { std::memcpy(text_ + at, digits, 2); }

void DateField::normalise() {
  int32_t month = read_group(5, 2);
  if (month == 0 || month > 12) {
    write_group(5, "12");
    month = 12;
  }
  int32_t day = read_group(8, 2);
  // The 31 put in here is still cut to the month below: 2023.02.00 becomes day 31, then 28.
  if (day == 0 || day > 31) {
    write_group(8, "31");
    day = 31;
  }
  // This is not the full year: 2023 is kept as 231, and both leave 3 when divided by 4.
  year_ = static_cast<uint8_t>(read_group(0, 4));  // the low 8 bits keep the remainder by 4
  const bool leap = year_ % 4 == 0;                // every fourth year, centuries included
  if (month == 2) {
    if (day >= 29 && !leap) {
      write_group(8, "28");
      day = 28;
    }
    if (day >= 30 && leap) {
      write_group(8, "29");
      day = 29;
    }
  } else if (month == 1 || month == 3 || month == 5 || month == 7 || month == 8 || month == 10 || month == 12) {
    if (day > 31) {
      write_group(8, "31");
      day = 31;
    }
  } else if (day > 30) {
    write_group(8, "30");
    day = 30;
  }
  month_ = static_cast<uint8_t>(month);
  day_ = static_cast<uint8_t>(day);
  redraw();
}

int16_t DateField::handle_key(KeyCode key) {
  if (!active()) return 0;
  hide_cursor();
  if (key == kKeyEnter) {
    normalise();
    return 1;
  }
  if (key == kKeyLeft) {
    if (position_ == 5)
      position_ = 3;
    else if (position_ == 8)
      position_ = 6;
    else if (position_ != 0)
      --position_;
  } else if (key == kKeyRight) {
    move_right();
  } else if (key >= '0' && key <= '9') {
    text_[position_] = static_cast<char>(key);
    draw_char_opaque(static_cast<uint16_t>(x_ + 8 * position_), y_, text_[position_], static_cast<uint8_t>(foreground_),
                     static_cast<uint8_t>(background_));
    move_right();
  }
  show_cursor();
  return 0;
}

const char* DateField::get_value() {
  normalise();
  return text_;
}

void DateField::set_value(const char* text) {
  hide_cursor();
  std::memcpy(text_, kEmptyDate, sizeof text_);
  // Null or empty text gives 0, so the text reads as empty while the rest of the date stays behind
  // the NUL. Normalising leaves 000.12.31 there, and typing 2 first uncovers 2000.12.31.
  size_t n = text ? strnlen(text, 10) : 0;
  if (n) std::memcpy(text_, text, n);
  text_[n] = '\0';  // the text's own terminator, over the start of the initial text
  position_ = 0;
  month_ = static_cast<uint8_t>(read_group(5, 2));
  day_ = static_cast<uint8_t>(read_group(8, 2));
  year_ = static_cast<uint8_t>(read_group(0, 4));
  normalise();
  show_cursor();
}

// The date itself is kept; only the cursor goes back to the first digit.
void DateField::clear() {
  if (!active()) return;
  hide_cursor();
  position_ = 0;
  redraw();
  show_cursor();
}
