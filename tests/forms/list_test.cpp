/*
 * Drives the scrolling list picker and its variant with tick boxes through keys, then checks the
 * cursor's item, the scroll offset and the pixels drawn. The fixture opens a parent window, and
 * each list opens its own window inside it, so a list must be gone before the parent is destroyed.
 * Items may be added before or after activation, but keys and clearing work only on an active
 * list. Text is read back by its foreground colour, which also tells the highlighted row from the
 * others.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "forms/check_list.h"
#include "forms/list_picker.h"
#include "platform/vga/vga.h"
#include "screen/draw.h"
#include "screen/key_code.h"
#include "screen/window.h"
#include "tests/support/fixture.h"
#include "tests/support/screen_text.h"

namespace {

// The four colours differ from each other and from the 1 that fills the screen, so counting pixels
// of one colour finds the bar.
constexpr uint8_t kFg = 0, kBg = 7, kBarFg = 14, kBarBg = 2;

// Copies palette indexes, one byte per pixel, so two copies can be compared as vectors.
std::vector<uint8_t> screen_copy() {
  std::vector<uint8_t> pixels(640 * 480);
  vga_visible_indexes(pixels.data());
  return pixels;
}

class ListTest : public ScreenTest {
 protected:
  // The fill gives the area outside the parent window a known colour before any window saves or
  // covers it.
  void SetUp() override {
    ScreenTest::SetUp();
    fill_rect(0, 0, 640, 480, 1);
    parent_ = window_create(100, 60, 400, 300, 7, 0x81);
    ASSERT_EQ(0, window_open(parent_));
  }
  // The lists are locals of the test bodies and are already destroyed here, so the parent can go,
  // and the base fixture goes last.
  void TearDown() override {
    window_destroy(parent_);
    ScreenTest::TearDown();
  }
  // Screen position of a row's text in a list window at (16, 18) of the parent.
  int text_x(int cell_offset) const { return parent_->x + 16 + 8 + cell_offset; }
  // Rows are 18 pixels apart with the text 4 pixels down. The offset passed to text_x is in
  // pixels: 8 skips the picker's blank first cell, 24 the three cells of a tick box.
  int row_y(int row) const { return parent_->y + 18 + 8 + 18 * row + 4; }

  // Each set_value call appends an item. The list is returned inactive, so a test decides itself
  // when the bar appears.
  std::unique_ptr<ListPicker> picker(int items, int16_t width = 8, int16_t rows = 8) {
    auto list = std::make_unique<ListPicker>(parent_, 16, 18, width, rows, kFg, kBg, kBarFg, kBarBg, 2);
    for (int i = 0; i < items; ++i) list->set_value(("item" + std::to_string(i)).c_str());
    return list;
  }

  // Owned by the fixture; the lists only get the pointer.
  Window* parent_ = nullptr;
};

// The expected state is the item shown in the first row and the cursor's row below it; their sum
// is the current item.
struct PagingCase {
  const char* name;
  std::vector<KeyCode> keys;
  int top, row;
};

// Ten items in eight rows, each case from a fresh list with the cursor on item 0.
const PagingCase kPagingCases[] = {
    {"EndShowsTheLastPage", {kKeyEnd}, 2, 7},
    {"PageUpFromTheLastPageKeepsTheRow", {kKeyEnd, kKeyPgUp}, 0, 7},
    {"PageDownFromRowThreeStopsOnTheLastItem", {kKeyDown, kKeyDown, kKeyDown, kKeyPgDn}, 8, 1},
    {"PageDownFromTheTopRow", {kKeyPgDn}, 8, 0},
    {"SecondPageDownGoesToTheLastItem", {kKeyPgDn, kKeyPgDn}, 8, 1},
    {"PageUpOnTheFirstPageGoesToRowZero", {kKeyDown, kKeyDown, kKeyPgUp}, 0, 0},
    {"DownPastTheLastRowScrollsByOne",
     {kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown},
     1,
     7},
    {"UpAboveTheFirstRowScrollsByOne", {kKeyEnd, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp}, 1, 0},
    {"HomeFromTheLastPage", {kKeyEnd, kKeyHome}, 0, 0},
    {"UpAtTheFirstItemChangesNothing", {kKeyUp}, 0, 0},
    {"HomeAtTheFirstItemChangesNothing", {kKeyHome}, 0, 0},
    {"PageUpAtTheFirstItemChangesNothing", {kKeyPgUp}, 0, 0},
    {"DownAtTheLastItemChangesNothing", {kKeyEnd, kKeyDown}, 2, 7},
    {"EndAtTheLastItemChangesNothing", {kKeyEnd, kKeyEnd}, 2, 7},
    {"PageDownAtTheLastItemChangesNothing", {kKeyEnd, kKeyPgDn}, 2, 7},
    {"OtherKeysMoveNothing", {kKeyDown, 'a', kKeyF4, kKeyLeft, kKeyDel, kKeyIns}, 0, 1},
};

class ListPagingTest : public ListTest, public ::testing::WithParamInterface<PagingCase> {};

// End puts the last item in the last row: top 10 - 8 = 2, row 7. Page Down instead moves top by a
// full eight rows, so from row 3 it reaches top 8, where only items 8 and 9 remain, and the row is
// cut to 1. All these keys answer 0, even when nothing moves.
TEST_P(ListPagingTest, TenItemsInEightRows) {
  const PagingCase& c = GetParam();
  auto list = picker(10);
  list->activate();
  for (KeyCode k : c.keys) EXPECT_EQ(0, list->handle_key(k));
  EXPECT_EQ(c.top, list->top());
  EXPECT_EQ(c.row, list->row());
  const int item = c.top + c.row;
  EXPECT_EQ("item" + std::to_string(item), list->get_value());
  EXPECT_EQ(item, list->selection());
  // The page shows items top .. top + 7, rows past the last item blank, the
  // cursor row in the bar's colours.
  for (int r = 0; r < 8; ++r) {
    const uint8_t fg = r == c.row ? kBarFg : kFg;
    // "item" with one digit plus three blanks makes the eight cells of a row; this holds only
    // while item numbers have one digit.
    const std::string shown = c.top + r < 10 ? "item" + std::to_string(c.top + r) + "   " : "        ";
    EXPECT_EQ(shown, screen_text(text_x(8), row_y(r), 8, fg)) << r;
  }
  // The bar is 72 pixels wide, one blank cell and eight of text, and may contain no pixel of
  // another colour.
  EXPECT_EQ(72 * 16, count_pixels(text_x(0), row_y(c.row), 72, 16, kBarFg) +
                         count_pixels(text_x(0), row_y(c.row), 72, 16, kBarBg));
}

// The case names become part of the test names, so they must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Keys, ListPagingTest, ::testing::ValuesIn(kPagingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The window is open as soon as the list is constructed, even without items. Borders add 24 to the
// height; the tick box variant is 8 pixels wider than a picker of equal text width.
TEST_F(ListTest, PickerWindowSizeAndPlace) {
  auto list = picker(0, 36, 8);
  ASSERT_NE(nullptr, list->window());
  EXPECT_EQ(parent_->x + 16, list->window()->x);
  EXPECT_EQ(parent_->y + 18, list->window()->y);
  EXPECT_EQ(36 * 8 + 32, list->window()->width);
  EXPECT_EQ(8 * 18 + 24, list->window()->height);
  EXPECT_EQ(1, list->window()->open);
  CheckList check(parent_, 16, 18, 8, 10, kFg, kBg, kBarFg, kBarBg, 2);
  EXPECT_EQ(8 * 8 + 40, check.window()->width);
  EXPECT_EQ(10 * 18 + 24, check.window()->height);
}

// The inner scope destroys the list before the second comparison. The check for a difference
// inside it matters, because a list that drew nothing would pass the last line too.
TEST_F(ListTest, DestroyingTheListGivesTheScreenBack) {
  const std::vector<uint8_t> before = screen_copy();
  {
    auto list = picker(3);
    list->activate();
    list->handle_key(kKeyDown);
    EXPECT_NE(before, screen_copy());
  }
  EXPECT_EQ(before, screen_copy());
}

// Five items go into three rows of an already active list; the last two show up only in the count,
// and the cursor does not follow the additions.
TEST_F(ListTest, AddingFillsOnlyTheVisiblePageAndKeepsTheCursorOnTheFirstItem) {
  auto list = picker(0, 8, 3);
  list->activate();
  for (int i = 0; i < 5; ++i) list->set_value(("item" + std::to_string(i)).c_str());
  EXPECT_EQ(5, list->count());
  EXPECT_STREQ("item0", list->get_value());
  EXPECT_EQ("item0   ", screen_text(text_x(8), row_y(0), 8, kBarFg));
  EXPECT_EQ("item1   ", screen_text(text_x(8), row_y(1), 8, kFg));
  EXPECT_EQ("item2   ", screen_text(text_x(8), row_y(2), 8, kFg));
  // Nothing was drawn below the window's last row.
  EXPECT_EQ(0, count_pixels(text_x(8), row_y(3), 64, 16, kFg));
}

// Five bytes are two whole characters and the first byte of the third. The second item shows that
// the cut text does not spill into its neighbour.
TEST_F(ListTest, LongTextIsCutToTheWidthEvenInsideACharacter) {
  auto list = picker(0, 5);
  list->set_value("北京上海");  // 8 bytes into 5
  list->set_value("ab");
  const std::string cut = list->get_value();
  ASSERT_EQ(5u, cut.size());
  EXPECT_EQ(std::string("北京上海").substr(0, 5), cut);
  list->activate();
  list->handle_key(kKeyDown);
  EXPECT_STREQ("ab", list->get_value());
}

// Enter and Del give their usual answers even with no item, so a caller has to check for the null
// value or the selection -1 before using the result.
TEST_F(ListTest, EmptyListMovesNothingOnAnyKey) {
  auto list = picker(0);
  list->activate();
  for (KeyCode k : {kKeyEnd, kKeyPgDn, kKeyDown, kKeyUp, kKeyPgUp, kKeyHome, kKeyDel, kKeyEnd}) {
    EXPECT_EQ(0, list->handle_key(k));
    EXPECT_EQ(0, list->top());
    EXPECT_EQ(0, list->row());
  }
  EXPECT_EQ(nullptr, list->get_value());
  EXPECT_EQ(-1, list->selection());
  EXPECT_EQ(1, list->handle_key(kKeyEnter));
  EXPECT_EQ(2, list->handle_key_or_delete(kKeyDel));
  // The bar: one blank cell and eight empty cells of row 0 in the highlight background.
  EXPECT_EQ(9 * 8 * 16, count_pixels(text_x(0), row_y(0), 72, 16, kBarBg));
}

// The copy is taken after construction, which has already drawn the rows, so it shows only what
// the keys do.
TEST_F(ListTest, InactiveListTakesNoKeyAndDrawsNothing) {
  auto list = picker(10);
  const std::vector<uint8_t> before = screen_copy();
  EXPECT_EQ(0, list->handle_key(kKeyEnter));
  EXPECT_EQ(0, list->handle_key(kKeyEnd));
  EXPECT_EQ(0, list->handle_key_or_delete(kKeyDel));
  EXPECT_EQ(0, list->row());
  EXPECT_EQ(before, screen_copy());
  // Not active: no bar anywhere.
  EXPECT_EQ(0, count_pixels(text_x(0), row_y(0), 72, 8 * 18, kBarBg));
}

// The answers are 1 for Enter, 2 for Del through handle_key_or_delete, and 0 for Del through plain
// handle_key. None of these keys moves the cursor.
TEST_F(ListTest, OnlyHandleKeyOrDeleteAnswersDelete) {
  auto list = picker(10);
  list->activate();
  list->handle_key(kKeyDown);
  EXPECT_EQ(0, list->handle_key(kKeyDel));
  EXPECT_EQ(2, list->handle_key_or_delete(kKeyDel));
  EXPECT_EQ(1, list->handle_key_or_delete(kKeyEnter));
  EXPECT_EQ(1, list->handle_key(kKeyEnter));
  EXPECT_STREQ("item1", list->get_value());
  EXPECT_EQ("item1   ", screen_text(text_x(8), row_y(1), 8, kBarFg));
}

// Deactivating removes the bar but keeps the cursor's row, so activating again highlights the same
// item.
TEST_F(ListTest, DeactivateLeavesTheRowInNormalColours) {
  auto list = picker(4);
  list->activate();
  list->handle_key(kKeyDown);
  list->deactivate();
  EXPECT_EQ(0, count_pixels(text_x(0), row_y(0), 72, 4 * 18, kBarBg));
  EXPECT_EQ("item1   ", screen_text(text_x(8), row_y(1), 8, kFg));
  list->activate();
  EXPECT_EQ("item1   ", screen_text(text_x(8), row_y(1), 8, kBarFg));
}

// The list is cleared while scrolled to top 2, row 7. The bar must return to row 0, and the next
// item added must appear there and become the current one.
TEST_F(ListTest, ClearRefillsAnActiveList) {
  auto list = picker(10);
  list->clear();  // inactive: nothing happens
  EXPECT_EQ(10, list->count());
  list->activate();
  list->handle_key(kKeyEnd);
  list->clear();
  EXPECT_EQ(0, list->count());
  EXPECT_EQ(nullptr, list->get_value());
  EXPECT_EQ(0, count_pixels(text_x(8), row_y(1), 64, 7 * 18, kFg));
  EXPECT_EQ(9 * 8 * 16, count_pixels(text_x(0), row_y(0), 72, 16, kBarBg));
  list->set_value("新的");
  list->set_value("second");
  EXPECT_STREQ("新的", list->get_value());
  EXPECT_EQ("新的    ", screen_text(text_x(8), row_y(0), 8, kBarFg));
  EXPECT_EQ("second  ", screen_text(text_x(8), row_y(1), 8, kFg));
  list->handle_key(kKeyEnd);
  EXPECT_EQ(1, list->selection());
}

class CheckListTest : public ListTest {
 protected:
  // The window has the same place in the parent as the picker's, so text_x and row_y serve both
  // kinds of list.
  std::unique_ptr<CheckList> check(int items) {
    auto list = std::make_unique<CheckList>(parent_, 16, 18, 8, 10, kFg, kBg, kBarFg, kBarBg, 2);
    for (int i = 0; i < items; ++i) list->set_value(("field" + std::to_string(i)).c_str());
    return list;
  }
};

// Twelve cells are read: three of the box, eight of text and the blank one after it.
TEST_F(CheckListTest, RowsShowTheBoxBeforeTheText) {
  auto list = check(3);
  EXPECT_EQ("[ ]field0   ", screen_text(text_x(0), row_y(0), 12, kFg));
  EXPECT_EQ("[ ]field2   ", screen_text(text_x(0), row_y(2), 12, kFg));
}

// Stands for a caller that flips a flag of its own at every answer 1 instead of reading the mark.
// Both stay in step only if each Enter that answers 1 also toggles the item.
TEST_F(CheckListTest, EnterTwiceLeavesTheItemUntickedAndAnswersOneBothTimes) {
  auto list = check(3);
  list->activate();
  list->handle_key(kKeyDown);
  bool caller_flag = false;
  EXPECT_EQ(1, list->handle_key(kKeyEnter));
  caller_flag = !caller_flag;
  EXPECT_EQ(1, list->current()->mark);
  EXPECT_EQ("[X]", screen_text(text_x(0), row_y(1), 3, kBarFg));
  EXPECT_EQ("field1  ", screen_text(text_x(24), row_y(1), 8, kBarFg));
  EXPECT_EQ(1, list->handle_key(kKeyEnter));
  caller_flag = !caller_flag;
  EXPECT_EQ(0, list->current()->mark);
  EXPECT_EQ(caller_flag, list->current()->mark == 1);
  EXPECT_EQ("[ ]", screen_text(text_x(0), row_y(1), 3, kBarFg));
  // The box sits on the normal background, only the text on the bar's.
  EXPECT_EQ(0, count_pixels(text_x(0), row_y(1), 24, 16, kBarBg));
  EXPECT_EQ(8 * 8 * 16,
            count_pixels(text_x(24), row_y(1), 64, 16, kBarBg) + count_pixels(text_x(24), row_y(1), 64, 16, kBarFg));
}

// The tick belongs to the item, not to the row under the cursor, and stays visible in normal
// colours.
TEST_F(CheckListTest, MovingOffATickedItemKeepsTheTick) {
  auto list = check(3);
  list->activate();
  list->handle_key(kKeyEnter);
  list->handle_key(kKeyDown);
  EXPECT_EQ("[X]field0   ", screen_text(text_x(0), row_y(0), 12, kFg));
  EXPECT_EQ(1, list->item(0)->mark);
  EXPECT_EQ(0, list->item(1)->mark);
}

// The answer 1 does not prove that something was ticked; current() is null here and has to be
// checked first.
TEST_F(CheckListTest, EnterOnAnEmptyListAnswersOneAndTicksNothing) {
  auto list = check(0);
  list->activate();
  EXPECT_EQ(1, list->handle_key(kKeyEnter));
  EXPECT_EQ(0, list->handle_key(kKeyDel));
  EXPECT_EQ(0, list->handle_key(kKeyEnd));
  EXPECT_EQ(nullptr, list->current());
  EXPECT_EQ(-1, list->selection());
  // Empty bar: three cells of the box and eight of the text in the highlight background.
  EXPECT_EQ(3 * 8 * 16, count_pixels(text_x(0), row_y(0), 24, 16, kBarBg));
  EXPECT_EQ(8 * 8 * 16, count_pixels(text_x(24), row_y(0), 64, 16, kBarBg));
}

// Twelve items in ten rows give top 2, row 9 after End. Page Up can scroll back only two rows and
// keeps the row, which lands on item 9.
TEST_F(CheckListTest, PagingFollowsTheListPicker) {
  auto list = check(12);
  list->activate();
  list->handle_key(kKeyEnd);
  EXPECT_EQ(2, list->top());
  EXPECT_EQ(9, list->row());
  EXPECT_EQ("[ ]field2   ", screen_text(text_x(0), row_y(0), 12, kFg));
  list->handle_key(kKeyPgUp);
  EXPECT_EQ(0, list->top());
  EXPECT_EQ(9, list->row());
  EXPECT_STREQ("field9", list->get_value());
}

}  // namespace
