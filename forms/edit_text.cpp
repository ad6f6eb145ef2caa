/*
 * Holds the bytes of a one-line field and keeps the screen in step with each change. length_ and
 * position_ count bytes, and one byte fills one 8-pixel column, so a two-byte character takes two.
 * insert and erase work at position_, while assign and empty replace everything and return it to
 * 0.
 */
#include "forms/edit_text.h"

#include <cstring>
#include <new>

#include "screen/draw.h"

EditText::EditText(uint16_t x, uint16_t y, uint16_t width, int16_t foreground, int16_t background)
    : y_(static_cast<uint16_t>(y / 18 * 18)),
      x_(static_cast<uint16_t>(x / 8 * 8)),
      width_(width),
      foreground_(foreground),
      background_(background),
      buffer_(new (std::nothrow) char[static_cast<size_t>(width) + 2]()),
      text_(buffer_ ? buffer_.get() : none_) {
  // Width 0 makes insert refuse every byte, so the two bytes of none_ are never overrun.
  if (!buffer_) {
    width_ = 0;
    return;
  }
  draw_all();
}

uint8_t EditText::wide_at_cursor() const {
  // A lone lead byte at the very end (a text cut at the width) counts as one column,
  // so the cursor never steps past the end.
  return position_ + 1 < length_ && (byte_at(position_) & 0x80) ? 1 : 0;
}

// All or nothing: with width 10 and length 9 a two-byte character is refused, not split. The tail
// is moved and redrawn before the new bytes overwrite its old place.
bool EditText::insert(const char* bytes, uint16_t n) {
  if (length_ + n > width_) return false;
  const uint16_t at = static_cast<uint16_t>(position_);
  if (length_ > 0) {
    std::memmove(text_ + at + n, text_ + at, length_ - at);
    text_[length_ + n] = '\0';
    draw_from(static_cast<uint16_t>(at + n));
  }
  std::memcpy(text_ + at, bytes, n);
  text_[length_ + n] = '\0';
  char shown[3] = {bytes[0], n == 2 ? bytes[1] : '\0', '\0'};
  draw_text_opaque(static_cast<uint16_t>(x_ + 8 * at), y_, shown, static_cast<uint8_t>(foreground_),
                   static_cast<uint8_t>(background_));
  position_ = static_cast<int16_t>(position_ + n);
  length_ = static_cast<uint16_t>(length_ + n);
  return true;
}

void EditText::erase(uint16_t n) {
  const uint16_t at = static_cast<uint16_t>(position_);
  if (at + n > length_) n = static_cast<uint16_t>(length_ - at);
  if (n == 0) return;
  const uint16_t old_length = length_;
  std::memmove(text_ + at, text_ + at + n, old_length - at - n);
  // Deleting b from "abcd" gives "acd" and a blank; drawing that blank wipes the old d from the
  // screen before the terminator moves down to the new length.
  std::memset(text_ + old_length - n, ' ', n);  // the freed cells show blank
  text_[old_length] = '\0';
  draw_from(at);
  length_ = static_cast<uint16_t>(old_length - n);
  text_[length_] = '\0';
}

const char* EditText::value() {
  text_[length_] = '\0';
  return text_;
}

void EditText::assign(const char* text) {
  if (!buffer_) return;
  std::memset(text_, 0, static_cast<size_t>(width_) + 1);
  size_t n = text ? std::strlen(text) : 0;
  // The cut counts bytes, so it can leave the first half of a two-byte character at the end.
  if (n > width_) n = width_;
  if (n) std::memcpy(text_, text, n);
  text_[width_] = '\0';
  length_ = static_cast<uint16_t>(n);
  position_ = 0;
  draw_all();
}

void EditText::empty() {
  if (!buffer_) return;
  std::memset(text_, 0, static_cast<size_t>(width_) + 2);
  length_ = 0;
  position_ = 0;
  draw_all();
}

void EditText::draw_all() const {
  if (!buffer_) return;
  draw_text_field(x_, y_, text_, static_cast<uint8_t>(foreground_), static_cast<uint8_t>(background_), width_);
}

void EditText::draw_from(uint16_t index) const {
  draw_text_opaque(static_cast<uint16_t>(x_ + 8 * index), y_, text_ + index, static_cast<uint8_t>(foreground_),
                   static_cast<uint8_t>(background_));
}
