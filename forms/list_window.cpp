/*
 * Does the arithmetic of a highlight that moves through a list longer than its view. The moves
 * test for refusal before they change anything, then prefer to shift row_ inside the view and
 * shift top_ only when that is not enough. The page, home and end moves ask toward_start or
 * toward_end first and do the scrolling themselves when the answer is kScrolled.
 */
#include "forms/list_window.h"

ListWindow::ListWindow(int32_t count, int32_t pane_rows, int32_t view, int32_t top, int32_t row)
    : count_(count), pane_rows_(pane_rows), view_(view), top_(top), row_(row) {}

void ListWindow::clamp_row() {
  if (top_ + row_ > count_ - 1) row_ = count_ - top_ - 1;
}

ListMove ListWindow::up() {
  if (top_ == 0 && row_ == 0) return ListMove::kRefused;
  if (row_ > 0) {
    --row_;
    return ListMove::kMoved;
  }
  --top_;
  return ListMove::kScrolled;
}

ListMove ListWindow::down() {
  if (current() >= count_ - 1) return ListMove::kRefused;
  if (row_ < view_ - 1) {
    ++row_;
    return ListMove::kMoved;
  }
  ++top_;
  return ListMove::kScrolled;
}

ListMove ListWindow::left() {
  if (top_ == 0 && row_ < pane_rows_) return ListMove::kRefused;
  if (row_ >= pane_rows_) {
    row_ -= pane_rows_;
    return ListMove::kMoved;
  }
  top_ = top_ - pane_rows_ < 0 ? 0 : top_ - pane_rows_;
  return ListMove::kScrolled;
}

ListMove ListWindow::right() {
  if ((top_ + view_ >= count_ && row_ >= pane_rows_) || top_ + pane_rows_ >= count_) return ListMove::kRefused;
  ListMove move = ListMove::kMoved;
  if (row_ < pane_rows_) {
    row_ += pane_rows_;
  } else {
    // With 25 entries, panes of 10, top 0 and row 17, top becomes 10; row 17 would then be entry
    // 27, so clamp_row sets it to 14, the last entry.
    top_ += pane_rows_;
    move = ListMove::kScrolled;
  }
  clamp_row();
  return move;
}

ListMove ListWindow::toward_start() {
  if (top_ == 0 && row_ == 0) return ListMove::kRefused;
  if (top_ > 0) return ListMove::kScrolled;
  row_ = 0;
  return ListMove::kMoved;
}

ListMove ListWindow::toward_end() {
  if (current() >= count_ - 1) return ListMove::kRefused;
  if (top_ + view_ < count_) return ListMove::kScrolled;
  row_ = count_ - top_ - 1;
  return ListMove::kMoved;
}

ListMove ListWindow::page_up() {
  const ListMove move = toward_start();
  if (move != ListMove::kScrolled) return move;
  top_ = top_ - view_ < 0 ? 0 : top_ - view_;
  clamp_row();
  return move;
}

ListMove ListWindow::page_down() {
  const ListMove move = toward_end();
  if (move != ListMove::kScrolled) return move;
  top_ += view_;
  clamp_row();
  return move;
}

ListMove ListWindow::home() {
  const ListMove move = toward_start();
  if (move != ListMove::kScrolled) return move;
  top_ = 0;
  row_ = 0;
  return move;
}

ListMove ListWindow::end() {
  const ListMove move = toward_end();
  if (move != ListMove::kScrolled) return move;
  // Reached only when entries lie beyond the view, so count_ - view_ is above 0.
  top_ = count_ - view_;
  row_ = view_ - 1;
  return move;
}

ListMove ListWindow::show(int32_t index) {
  // With top 0 and a view of 20, index 18 stays in place, while index 19 becomes the new top.
  if (top_ <= index && index < top_ + view_ - 1) {
    row_ = index - top_;
    return ListMove::kMoved;
  }
  row_ = 0;
  top_ = index;
  return ListMove::kScrolled;
}

void ListWindow::entry_removed() {
  --count_;
  // True only when the last entry was highlighted; current() would now point one past the end.
  if (current() == count_) {
    if (top_ > 0)
      --top_;
    else if (row_ > 0)
      --row_;
  }
}
