/*
 * Shows items with tick boxes on top of the item list's window, paging and cursor. For a key on an
 * active list, handle_key erases the bar, then flips the mark or passes the key to move_cursor,
 * and the bar is drawn again. Item rows and the bar share their columns, box at pixel 0, mark at 8
 * and text at 24, so either paints exactly over the other.
 */
#include "forms/check_list.h"

namespace {
// The list picker's extra room plus the one more cell of the box.
constexpr int16_t kCheckExtra = 40;
}  // namespace

CheckList::CheckList(Window* parent, int16_t dx, int16_t dy, int16_t width, int16_t rows, int16_t normal_fg,
                     int16_t normal_bg, int16_t highlight_fg, int16_t highlight_bg, int16_t style)
    : ItemList(parent, dx, dy, width, rows, normal_fg, normal_bg, highlight_fg, highlight_bg, style, kCheckExtra) {}

int16_t CheckList::handle_key(KeyCode k) {
  if (!active_) return 0;
  // Must come before the move, while row() and current_ still name the old row, or that row would
  // stay highlighted.
  draw_bar(false);
  if (k == kKeyEnter) {
    if (current_) current_->mark = static_cast<uint8_t>(1 - current_->mark);
    draw_bar(true);
    return 1;
  }
  move_cursor(k);
  return 0;
}

void CheckList::draw_item(uint16_t row, const ListItem& item) {
  const uint8_t fg = static_cast<uint8_t>(normal_fg_);
  const uint8_t bg = static_cast<uint8_t>(normal_bg_);
  const int16_t y = row_y(row);
  window_text_field(window_, 0, y, "[ ]", fg, bg, 3);
  // The box fills the cells at 0, 8 and 16, so the mark lands on its blank middle cell.
  window_text_field(window_, 8, y, item.mark ? "X" : " ", fg, bg, 1);
  window_text_field(window_, 24, y, item.text.get(), fg, bg, static_cast<uint16_t>(width_));
}

void CheckList::draw_empty_row(uint16_t row) {
  window_text_field(window_, 0, row_y(row), "", static_cast<uint8_t>(normal_fg_), static_cast<uint8_t>(normal_bg_),
                    static_cast<uint16_t>(width_ + 3));
}

void CheckList::draw_bar(bool highlight) {
  const int16_t y = row_y(row());
  // An empty list still gets a bar, with the box cells in the highlight background too, unlike the
  // bar on an item.
  if (!current_) {
    const uint8_t fg = static_cast<uint8_t>(highlight ? highlight_fg_ : normal_fg_);
    const uint8_t bg = static_cast<uint8_t>(highlight ? highlight_bg_ : normal_bg_);
    window_text_field(window_, 0, y, "", fg, bg, 3);
    window_text_field(window_, 24, y, "", fg, bg, static_cast<uint16_t>(width_));
    return;
  }
  if (!highlight) {
    draw_item(row(), *current_);
    return;
  }
  const uint8_t fg = static_cast<uint8_t>(highlight_fg_);
  const uint8_t box_bg = static_cast<uint8_t>(normal_bg_);
  window_text_field(window_, 0, y, "[ ]", fg, box_bg, 3);
  window_text_field(window_, 8, y, current_->mark ? "X" : " ", fg, box_bg, 1);
  window_text_field(window_, 24, y, current_->text.get(), fg, static_cast<uint8_t>(highlight_bg_),
                    static_cast<uint16_t>(width_));
}
