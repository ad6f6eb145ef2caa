// What the list picker and the check list share: a framed window of a fixed
// number of rows over a doubly linked list of items, a cursor bar moved and paged
// by the movement keys, items added one at a time with set_value.
#pragma once
#include <cstdint>

#include "forms/control.h"
#include "forms/list_item.h"
#include "forms/list_window.h"
#include "screen/key_code.h"
#include "screen/window.h"

class ItemList : public Control {
 public:
  ~ItemList() override;

  // Text of the item under the cursor; null when the list is empty.
  const char* get_value() override;
  // Appends an item (a list adds where an edit field would replace).
  void set_value(const char* text) override;
  // Only while active: empties the list and its window, then draws the empty cursor bar.
  void clear() override;
  void activate() override;
  void deactivate() override;
  // Number of the item under the cursor; -1 when the list is empty.
  int16_t selection() override;

  // Looking at the list.
  const Window* window() const { return window_; }
  bool active() const { return active_ != 0; }
  uint16_t count() const { return static_cast<uint16_t>(paging_.count()); }
  int16_t top() const { return static_cast<int16_t>(paging_.top()); }
  uint16_t row() const { return static_cast<uint16_t>(paging_.row()); }
  const ListItem* current() const { return current_; }
  // The item numbered n (null when there is none), found by walking from the cursor.
  const ListItem* item(uint16_t n) const;

 protected:
  // extra_width: pixels of the window beyond the item text (frame, inset, the
  // cells before the text).
  ItemList(Window* parent, int16_t dx, int16_t dy, int16_t width, int16_t rows, int16_t normal_fg, int16_t normal_bg,
           int16_t highlight_fg, int16_t highlight_bg, int16_t style, int16_t extra_width);

  // Shared key handling on an active list, after Enter and Del were taken by the
  // kind: erase the bar, move, draw the page when it scrolled, bar on the new item.
  void move_cursor(KeyCode key);
  // Drawing by the kind: one row in normal colours, a page row past the last
  // item, and the cursor bar in the cursor row (highlighted or erased).
  virtual void draw_item(uint16_t row, const ListItem& item) = 0;
  virtual void draw_empty_row(uint16_t row) = 0;
  virtual void draw_bar(bool highlight) = 0;
  void draw_page();
  int16_t row_y(uint16_t row) const { return static_cast<int16_t>(18 * row + 4); }
  ListItem* item_at(uint16_t n) const;

  Window* parent_;
  Window* window_ = nullptr;
  int16_t width_;
  int16_t normal_fg_, normal_bg_;
  int16_t highlight_fg_, highlight_bg_;
  uint8_t active_ = 0;
  ListItem* head_ = nullptr;
  ListItem* tail_ = nullptr;
  ListItem* current_ = nullptr;
  uint16_t rows_;
  // Which items the page shows and which one the cursor is on.
  ListWindow paging_;

 private:
  void free_items();
  void reset_items();
};
