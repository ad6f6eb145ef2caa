// Which entries of a list a window shows and which one is highlighted: count
// entries, seen view at a time in panes of pane_rows lines (the lookup shows
// two panes side by side, a list of one pane has view == pane_rows). Top is the
// first entry shown, row the highlighted one's place in the view. It knows no
// screen: its owner draws what a move says.
#pragma once
#include <cstdint>

// A refused move leaves everything as it was (the owner beeps); a move within
// the view needs the highlight redrawn, a scroll the whole view.
enum class ListMove { kRefused, kMoved, kScrolled };

class ListWindow {
 public:
  ListWindow() = default;
  // Top and row as they stand (a list opened again where it was left).
  ListWindow(int32_t count, int32_t pane_rows, int32_t view, int32_t top = 0, int32_t row = 0);

  ListMove up();
  ListMove down();
  // One pane to the left or right.
  ListMove left();
  ListMove right();
  // One view back or on.
  ListMove page_up();
  ListMove page_down();
  ListMove home();
  ListMove end();
  // Highlights entry index (0-based); an entry on the view's last row, or
  // outside the view, is brought to the top.
  ListMove show(int32_t index);
  // The highlighted entry was deleted: one entry fewer, and the highlight steps
  // back when it stood on the last one.
  void entry_removed();

  int32_t count() const { return count_; }
  int32_t top() const { return top_; }
  int32_t row() const { return row_; }
  int32_t current() const { return top_ + row_; }

 private:
  // Keeps the highlight on the last entry when the view reaches past it.
  void clamp_row();
  // The first (last) entry when the view shows it: refused when it is already
  // highlighted, else highlighted and moved; scrolled when the view must move,
  // which the caller then does.
  ListMove toward_start();
  ListMove toward_end();

  int32_t count_ = 0;
  int32_t pane_rows_ = 1;
  int32_t view_ = 1;
  int32_t top_ = 0;
  int32_t row_ = 0;
};
