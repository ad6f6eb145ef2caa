/*
 * Keeps a linked list of items in step with a paging object that knows the count, the top item and
 * the cursor row. set_value appends an item and rebuilds the paging, while move_cursor lets the
 * paging decide the move and then looks up current_ to match. Drawing of rows and bar is left to
 * the derived class, and the bar is erased before a change and drawn again after it.
 */
#include "forms/item_list.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {
// top is a 16-bit signed row number: a list holds at most this many items.
constexpr uint16_t kMaxItems = 32767;
}  // namespace

ItemList::ItemList(Window* parent, int16_t dx, int16_t dy, int16_t width, int16_t rows, int16_t normal_fg,
                   int16_t normal_bg, int16_t highlight_fg, int16_t highlight_bg, int16_t style, int16_t extra_width)
    : parent_(parent),
      width_(width < 0 ? 0 : width),
      normal_fg_(normal_fg),
      normal_bg_(normal_bg),
      highlight_fg_(highlight_fg),
      highlight_bg_(highlight_bg),
      // A list shows at least one row: the paging keys count on rows - 1 >= 0.
      rows_(rows < 1 ? 1 : static_cast<uint16_t>(rows)) {
  // The offsets are relative to the parent window, or to 0, 0 without a parent.
  const int16_t x = static_cast<int16_t>((parent_ ? parent_->x : 0) + dx);
  const int16_t y = static_cast<int16_t>((parent_ ? parent_->y : 0) + dy);
  window_ = window_create(x, y, static_cast<int16_t>(width_ * 8 + extra_width), static_cast<int16_t>(rows_ * 18 + 24),
                          normal_bg, static_cast<uint8_t>(style));
  if (window_) window_open(window_);
  reset_items();
}

ItemList::~ItemList() {
  if (window_) {
    window_close(window_);
    window_destroy(window_);
  }
  free_items();
}

void ItemList::free_items() {
  for (ListItem* item = head_; item;) {
    ListItem* next = item->next;
    delete item;
    item = next;
  }
}

// Only forgets the items; clear calls free_items first, since nothing could reach them afterwards.
void ItemList::reset_items() {
  head_ = tail_ = current_ = nullptr;
  paging_ = ListWindow(0, rows_, rows_);
}

const ListItem* ItemList::item(uint16_t n) const { return item_at(n); }

ListItem* ItemList::item_at(uint16_t n) const {
  if (n >= count()) return nullptr;
  // Numbers rise by one along the links, so the walk can go either way: from item 10 to item 7 the
  // first loop stops at once and the second steps back three times.
  ListItem* item = current_ ? current_ : head_;
  while (item && item->number < n) item = item->next;
  while (item && item->number > n) item = item->prev;
  return item;
}

const char* ItemList::get_value() { return current_ ? current_->text.get() : nullptr; }

void ItemList::set_value(const char* text) {
  // Erased before appending because the first item turns the empty bar into an item's bar.
  if (active_) draw_bar(false);
  if (count() < kMaxItems) {
    ListItem* item = new (std::nothrow) ListItem;
    char* buffer = item ? new (std::nothrow) char[static_cast<size_t>(width_) + 2] : nullptr;
    if (!buffer) {
      delete item;
      std::fputs("Malloc error!\n", stdout);
    } else {
      std::memset(buffer, 0, static_cast<size_t>(width_) + 2);
      // The copy may fill all width_ bytes without a NUL; the zeroed bytes behind them end the
      // text.
      if (text) std::strncpy(buffer, text, static_cast<size_t>(width_));
      item->text.reset(buffer);
      // Taken before the paging is rebuilt with one more item, so the first item gets number 0.
      item->number = count();
      // Passing the old top and row keeps the page and cursor where they were.
      paging_ = ListWindow(count() + 1, rows_, rows_, top(), row());
      item->prev = tail_;
      if (tail_) {
        tail_->next = item;
      } else {
        head_ = current_ = item;
      }
      tail_ = item;
      // Only an item landing on the visible page is drawn: with 5 rows and top 0, item 4 is and
      // item 5 is not.
      if (item->number - top() < rows_) {
        draw_item(static_cast<uint16_t>(item->number - top()), *item);
      }
    }
  }
  if (active_) draw_bar(true);
}

void ItemList::clear() {
  if (!active_) return;
  if (window_ && window_->open) {
    window_fill(window_, 0, 0, static_cast<int16_t>(window_->width - 16), static_cast<int16_t>(rows_ * 18 + 8),
                static_cast<uint8_t>(normal_bg_), 0);
  }
  free_items();
  // Must precede the bar, which would otherwise use the freed current_.
  reset_items();
  draw_bar(true);
}

void ItemList::activate() {
  if (active_) return;
  active_ = 1;
  draw_bar(true);
}

void ItemList::deactivate() {
  if (!active_) return;
  draw_bar(false);
  active_ = 0;
}

int16_t ItemList::selection() {
  if (count() == 0) return -1;
  current_ = item_at(static_cast<uint16_t>(paging_.current()));
  return current_ ? static_cast<int16_t>(current_->number) : -1;
}

void ItemList::move_cursor(KeyCode key) {
  // An empty list refuses every move, so the cursor never walks off it.
  ListMove move = ListMove::kRefused;
  switch (key) {
    case kKeyHome: move = paging_.home(); break;
    case kKeyUp: move = paging_.up(); break;
    case kKeyPgUp: move = paging_.page_up(); break;
    case kKeyEnd: move = paging_.end(); break;
    case kKeyDown: move = paging_.down(); break;
    case kKeyPgDn: move = paging_.page_down(); break;
    default: break;
  }
  if (move == ListMove::kScrolled) draw_page();
  // draw_bar pairs row() with current_, so current_ has to follow the paging before the bar is
  // drawn.
  if (count()) current_ = item_at(static_cast<uint16_t>(paging_.current()));
  draw_bar(true);
}

void ItemList::draw_page() {
  for (uint16_t r = 0; r < rows_; ++r) {
    const ListItem* item = item_at(static_cast<uint16_t>(top() + r));
    if (item) {
      draw_item(r, *item);
    } else {
      // Past the last item the row is blanked, or text from the previous page would remain.
      draw_empty_row(r);
    }
  }
}
