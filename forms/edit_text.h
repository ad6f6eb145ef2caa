// The text buffer of a one-line edit field and its incremental drawing: insert
// and delete at the cursor redraw only the cells behind the cursor. Shared by
// TextField and NumberField.
#pragma once
#include <cstdint>
#include <memory>

class EditText {
 public:
  // x and y are cut to the cell grid; the buffer holds width + 2 bytes. When it
  // cannot be allocated the text has no room (width 0) and nothing is drawn.
  EditText(uint16_t x, uint16_t y, uint16_t width, int16_t foreground, int16_t background);

  bool has_buffer() const { return buffer_ != nullptr; }
  uint16_t x() const { return x_; }
  uint16_t y() const { return y_; }
  uint16_t length() const { return length_; }
  int16_t position() const { return position_; }
  uint16_t width() const { return width_; }
  const char* text() const { return text_; }
  unsigned char byte_at(int i) const { return static_cast<unsigned char>(text_[i]); }

  // 1 when the bytes at the cursor are one two-byte character.
  uint8_t wide_at_cursor() const;
  void set_position(int16_t position) { position_ = position; }

  // Inserts n bytes (1 or 2, first byte first) at the cursor, if they fit.
  bool insert(const char* bytes, uint16_t n);
  // Deletes n bytes at the cursor (n never reaches past the end).
  void erase(uint16_t n);
  // NUL at length; the text.
  const char* value();
  void assign(const char* text);
  void empty();
  // The whole text padded to the width.
  void draw_all() const;

  // The cursor's text row and the column of the cursor.
  uint8_t cursor_row() const { return static_cast<uint8_t>(y_ / 18); }
  uint8_t cursor_column() const { return static_cast<uint8_t>(x_ / 8 + position_); }

 private:
  void draw_from(uint16_t index) const;

  uint16_t y_;
  uint16_t x_;
  uint16_t length_ = 0;
  int16_t position_ = 0;
  uint16_t width_;
  int16_t foreground_;
  int16_t background_;
  std::unique_ptr<char[]> buffer_;
  char none_[2] = {0, 0};  // the text when no buffer could be had
  char* text_;
};
