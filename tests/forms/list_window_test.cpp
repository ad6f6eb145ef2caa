/*
 * Checks the arithmetic of a list view in two panes, with no screen involved. Each case builds a
 * fresh ListWindow from a count, a top entry and a highlighted row, makes one call and compares
 * the new state. The call reports whether it was refused, moved the highlight or scrolled, which
 * corresponds to no change, a change of row alone, or a change of top. Throughout, the highlighted
 * entry is top plus row.
 */
#include <gtest/gtest.h>

#include "forms/list_window.h"

namespace {

using Step = ListMove (ListWindow::*)();

// The state before the step, the member function to call, and the answer and state expected after
// it. The name only labels a failure.
struct MoveCase {
  const char* name;
  int32_t count, top, row;
  Step step;
  ListMove move;
  int32_t top_after, row_after;
};

// Two panes of 10 rows, as the lookup shows them.
const MoveCase kMoves[] = {
    {"up at the first entry", 25, 0, 0, &ListWindow::up, ListMove::kRefused, 0, 0},
    {"up within the view", 25, 0, 3, &ListWindow::up, ListMove::kMoved, 0, 2},
    {"up from the top row scrolls", 25, 5, 0, &ListWindow::up, ListMove::kScrolled, 4, 0},
    {"down at the last entry", 25, 5, 19, &ListWindow::down, ListMove::kRefused, 5, 19},
    {"down within the view", 25, 0, 4, &ListWindow::down, ListMove::kMoved, 0, 5},
    {"down from the last row scrolls", 25, 0, 19, &ListWindow::down, ListMove::kScrolled, 1, 19},
    {"down in an empty list", 0, 0, 0, &ListWindow::down, ListMove::kRefused, 0, 0},
    {"left in the first pane at the top", 25, 0, 5, &ListWindow::left, ListMove::kRefused, 0, 5},
    {"left from the second pane", 25, 3, 12, &ListWindow::left, ListMove::kMoved, 3, 2},
    {"left from the first pane stops at the top", 25, 3, 5, &ListWindow::left, ListMove::kScrolled, 0, 5},
    {"left from the first pane scrolls a pane", 25, 15, 5, &ListWindow::left, ListMove::kScrolled, 5, 5},
    {"right to the second pane", 25, 0, 5, &ListWindow::right, ListMove::kMoved, 0, 15},
    {"right to a short second pane lands on the last", 12, 0, 5, &ListWindow::right, ListMove::kMoved, 0, 11},
    {"right from the second pane scrolls a pane", 25, 0, 15, &ListWindow::right, ListMove::kScrolled, 10, 14},
    {"right when the view shows the end", 25, 5, 12, &ListWindow::right, ListMove::kRefused, 5, 12},
    {"right with one pane of entries", 8, 0, 3, &ListWindow::right, ListMove::kRefused, 0, 3},
    {"page up at the first entry", 25, 0, 0, &ListWindow::page_up, ListMove::kRefused, 0, 0},
    {"page up at the top goes to the first row", 25, 0, 7, &ListWindow::page_up, ListMove::kMoved, 0, 0},
    {"page up scrolls a view", 50, 30, 7, &ListWindow::page_up, ListMove::kScrolled, 10, 7},
    {"page up stops at the top", 50, 5, 7, &ListWindow::page_up, ListMove::kScrolled, 0, 7},
    {"page down at the last entry", 25, 5, 19, &ListWindow::page_down, ListMove::kRefused, 5, 19},
    {"page down with the end in view", 15, 0, 3, &ListWindow::page_down, ListMove::kMoved, 0, 14},
    {"page down scrolls a view", 50, 0, 3, &ListWindow::page_down, ListMove::kScrolled, 20, 3},
    {"page down keeps the highlight on the last", 25, 0, 8, &ListWindow::page_down, ListMove::kScrolled, 20, 4},
    {"home at the first entry", 25, 0, 0, &ListWindow::home, ListMove::kRefused, 0, 0},
    {"home at the top", 25, 0, 6, &ListWindow::home, ListMove::kMoved, 0, 0},
    {"home scrolls back", 25, 7, 6, &ListWindow::home, ListMove::kScrolled, 0, 0},
    {"end at the last entry", 25, 5, 19, &ListWindow::end, ListMove::kRefused, 5, 19},
    {"end with the end in view", 15, 0, 3, &ListWindow::end, ListMove::kMoved, 0, 14},
    {"end scrolls to the last view", 50, 0, 3, &ListWindow::end, ListMove::kScrolled, 30, 19},
};

// End stops at a full view, with 50 entries at top 30. Page Down and right move by a whole 20 or
// 10 even if that leaves empty rows, then pull the highlight back to the last entry: with 25
// entries, Page Down from row 8 gives top 20, row 4. Right from row 15 would reach entry 25, so it
// ends at top 10, row 14.
TEST(ListWindowTest, Moves) {
  for (const MoveCase& c : kMoves) {
    // The panes have 10 rows each and the view 20, so rows 10 to 19 are the second pane.
    ListWindow list(c.count, 10, 20, c.top, c.row);
    EXPECT_EQ(c.move, (list.*c.step)()) << c.name;
    EXPECT_EQ(c.top_after, list.top()) << c.name;
    EXPECT_EQ(c.row_after, list.row()) << c.name;
    EXPECT_EQ(c.count, list.count()) << c.name;
  }
}

// With top 2 the view holds entries 2 to 21. Entry 20 is the last one reached without scrolling;
// 21 is already visible in row 19 and is still brought to the top, as is entry 1 from above the
// view.
TEST(ListWindowTest, ShowMovesWithinTheViewButBringsTheLastRowToTheTop) {
  struct Case {
    int32_t index;
    ListMove move;
    int32_t top, row;
  };
  for (const Case& c :
       {Case{5, ListMove::kMoved, 2, 3}, Case{2, ListMove::kMoved, 2, 0}, Case{20, ListMove::kMoved, 2, 18},
        Case{21, ListMove::kScrolled, 21, 0}, Case{1, ListMove::kScrolled, 1, 0}}) {
    ListWindow list(40, 10, 20, 2, 7);
    EXPECT_EQ(c.move, list.show(c.index)) << c.index;
    EXPECT_EQ(c.top, list.top()) << c.index;
    EXPECT_EQ(c.row, list.row()) << c.index;
    EXPECT_EQ(c.index, list.current()) << c.index;
  }
}

// Removal applies to the highlighted entry. In the middle of a list the following entry slides
// into its place and nothing moves. At the end of a scrolled list top gives way: 25 entries at top
// 5, row 19 become 24 at top 4, row 19. If top is already 0 the row steps back instead, and
// removing the only entry leaves both at 0.
TEST(ListWindowTest, RemovingTheLastEntryStepsTheHighlightBack) {
  struct Case {
    int32_t count, top, row, top_after, row_after;
  };
  for (const Case& c : {Case{25, 5, 19, 4, 19}, Case{25, 0, 5, 0, 5}, Case{6, 0, 5, 0, 4}, Case{1, 0, 0, 0, 0}}) {
    ListWindow list(c.count, 10, 20, c.top, c.row);
    list.entry_removed();
    EXPECT_EQ(c.count - 1, list.count());
    EXPECT_EQ(c.top_after, list.top()) << c.count << " " << c.top << " " << c.row;
    EXPECT_EQ(c.row_after, list.row()) << c.count << " " << c.top << " " << c.row;
  }
}

}  // namespace
