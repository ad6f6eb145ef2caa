/*
 * Draws a list as rows of text and turns keys into answer codes on top of ItemList. Both public
 * key methods go through key(), which works only while the list is active: it takes the bar off
 * the current row first, then either puts it back and returns a code or lets move_cursor act on
 * the key. The drawing overrides share one layout, with the bar's lead cell at x 0 and the text
 * from x 8.
 */
#include "forms/list_picker.h"

namespace {
// The frame, the inset on both sides and the cell of the cursor bar before the text.
constexpr int16_t kPickerExtra = 32;
}  // namespace

ListPicker::ListPicker(Window* parent, int16_t dx, int16_t dy, int16_t width, int16_t rows, int16_t normal_fg,
                       int16_t normal_bg, int16_t highlight_fg, int16_t highlight_bg, int16_t style)
    : ItemList(parent, dx, dy, width, rows, normal_fg, normal_bg, highlight_fg, highlight_bg, style, kPickerExtra) {}

int16_t ListPicker::handle_key(KeyCode k) { return key(k, false); }

int16_t ListPicker::handle_key_or_delete(KeyCode k) { return key(k, true); }

int16_t ListPicker::key(KeyCode k, bool with_delete) {
  if (!active_) return 0;
  draw_bar(false);
  if (k == kKeyEnter) {
    draw_bar(true);
    return 1;
  }
  // Without with_delete, Del goes on to move_cursor like an ordinary key.
  if (k == kKeyDel && with_delete) {
    draw_bar(true);
    return 2;
  }
  move_cursor(k);
  return 0;
}

void ListPicker::draw_item(uint16_t row, const ListItem& item) {
  window_text_field(window_, 8, row_y(row), item.text.get(), static_cast<uint8_t>(normal_fg_),
                    static_cast<uint8_t>(normal_bg_), static_cast<uint16_t>(width_));
}

void ListPicker::draw_empty_row(uint16_t row) {
  window_text_field(window_, 8, row_y(row), "", static_cast<uint8_t>(normal_fg_), static_cast<uint8_t>(normal_bg_),
                    static_cast<uint16_t>(width_));
}

void ListPicker::draw_bar(bool highlight) {
  const uint8_t fg = static_cast<uint8_t>(highlight ? highlight_fg_ : normal_fg_);
  const uint8_t bg = static_cast<uint8_t>(highlight ? highlight_bg_ : normal_bg_);
  const int16_t y = row_y(row());
  window_text_field(window_, 0, y, " ", fg, bg, 1);
  // With no current item the bar is drawn over an empty text.
  window_text_field(window_, 8, y, current_ ? current_->text.get() : "", fg, bg, static_cast<uint16_t>(width_));
}
