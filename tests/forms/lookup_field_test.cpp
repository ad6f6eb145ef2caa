/*
 * Picks an entry with a LookupField, by a typed value or from its two-pane list, and checks what
 * it returns, draws and beeps. The tables and the key script have to be ready before the field is
 * constructed, because the constructor reads the tables, draws the windows and can already wait
 * for a key. lookup_run then uses up the script until a closing Enter gives 1 or Esc gives 0.
 * After Enter the result calls give the 0-based position and the key text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "forms/lookup_field.h"
#include "platform/speaker/speaker.h"
#include "platform/vga/vga.h"
#include "screen/draw.h"
#include "screen/key_code.h"
#include "tests/forms/form_tables.h"
#include "tests/support/screen_text.h"

namespace {

constexpr TableId kGoodsTable = kGoods;
constexpr TableId kCodes = 25;  // a code table
// Field numbers counted from 1; the 0 ends the list, so it has to stay last.
const char kGoodsColumns[] = {1, 2, 3, 4, 5, 0};

// The list window sits at (136, 101), its content at (144, 109); the key width
// of the goods is 4, so the right pane starts 4 * 8 + 10 pixels further right.
constexpr int kLeftKeyX = 144 + 8;
constexpr int kRightKeyX = 144 + 42 + 8;
int key_y(int line) { return 109 + 36 + 18 * line; }

class LookupTest : public FormTablesTest {
 protected:
  void SetUp() override {
    FormTablesTest::SetUp();
    make_engch({{"GoodsNo", "E", 0, "", "商品编号"},
                {"GoodsName", "E", 0, "", "商品名称"},
                {"Price", "E", 0, "", "单价"},
                {"Made", "E", 0, "", "日期"},
                {"Stock", "E", 0, "", "库存"},
                {"Code", "E", 0, "", "代码"},
                {"Name", "E", 0, "", "名称"}});
  }
  // The rows come in key order from G001, so position p holds key number p + 1: position 24 is
  // G025. The positions expected below rest on this.
  void make_goods(int n) {
    make_table(kGoodsTable, {"GoodsNo", "GoodsName", "Price", "Made", "Stock"}, {"A4", "A20", "N", "D", "S"},
               goods_rows(n));
  }
  // n goods, these keys scripted, and the goods' lookup that will read them.
  std::unique_ptr<LookupField> goods_lookup(int n, const std::vector<uint16_t>& keys) {
    make_goods(n);
    script_keys(keys);
    return std::make_unique<LookupField>(10, table_name(kGoodsTable), kGoodsColumns, "商品编号");
  }
  // One beep counts as eight tones, so 64 more tones are 8 beeps. Take the mark just before the
  // run, or earlier beeps are counted too.
  uint64_t beeps_since(uint64_t tones) const { return (speaker_tone_count() - tones) / 8; }
};

// Tab moves from the input line to the list, where each of the eight movement keys has nowhere to
// go and beeps once. Enter still ends the run with 1, so only the position, -1, tells that nothing
// was picked.
TEST_F(LookupTest, EmptyTableBeepsOnEveryMoveAndEnterGivesNoEntry) {
  make_table(kCodes, {"Code", "Name"}, {"A4", "A20"}, {});
  script_keys({kKeyTab, kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyPgUp, kKeyPgDn, kKeyHome, kKeyEnd, kKeyEnter});
  LookupField lookup(10, table_name(kCodes), "\x01\x02", "代码");
  ASSERT_FALSE(lookup.failed());
  const uint64_t tones = speaker_tone_count();
  EXPECT_EQ(1, lookup.lookup_run());
  EXPECT_EQ(8u, beeps_since(tones));
  EXPECT_EQ(-1, lookup.lookup_result_position());
  EXPECT_STREQ("", lookup.lookup_result_text());
  for (int line = 0; line < 10; ++line) {  // both panes stay blank cyan
    EXPECT_EQ(5 * 8 * 16, count_pixels(148, key_y(line), 40, 16, 3)) << line;
    EXPECT_EQ(5 * 8 * 16, count_pixels(144 + 42 + 4, key_y(line), 40, 16, 3)) << line;
  }
}

TEST_F(LookupTest, EndShowsTheLastViewWithTheLastEntryHighlighted) {
  auto lookup = goods_lookup(25, {kKeyTab, kKeyEnd, kKeyEnter});
  EXPECT_EQ(1, lookup->lookup_run());
  EXPECT_EQ(5, lookup->top());
  EXPECT_EQ(19, lookup->highlight());
  EXPECT_EQ(24, lookup->lookup_result_position());
  EXPECT_STREQ("G025", lookup->lookup_result_text());
  EXPECT_EQ("G006", screen_text(kLeftKeyX, key_y(0), 4, 8));
  EXPECT_EQ("G015", screen_text(kLeftKeyX, key_y(9), 4, 8));
  EXPECT_EQ("G016", screen_text(kRightKeyX, key_y(0), 4, 8));
  EXPECT_EQ("G025", screen_text(kRightKeyX, key_y(9), 4, 15));  // highlighted: white on green
  EXPECT_EQ(3, vga_pixel(kLeftKeyX - 2, key_y(0) + 8));
  EXPECT_EQ(2, vga_pixel(kRightKeyX + 1, key_y(9)));
  // The detail window below the list: label, ":" and the entry's further fields.
  const int detail_x = 136 + 8, detail_y = 18 * 10 + 149 + 8;
  EXPECT_EQ("商品名称", screen_text(detail_x + 4, detail_y, 8, 12));
  EXPECT_EQ(":", screen_text(detail_x + 68, detail_y, 1, 12));
  // Values are padded with blanks to the field's width: 8 cells of text, a Chinese character
  // taking two, and 12 blanks make 20.
  EXPECT_EQ("商品G025            ", screen_text(detail_x + 88, detail_y, 20, 14));
  EXPECT_EQ("37.5      ", screen_text(detail_x + 88, detail_y + 18, 10, 14));
  EXPECT_EQ("1997.2.25 ", screen_text(detail_x + 88, detail_y + 36, 10, 14));
  EXPECT_EQ("250   ", screen_text(detail_x + 88, detail_y + 54, 6, 14));
  shot("lookup_end");
}

// Right moves ten entries on: 0, 10, 20. Unlike End it lets the view run past the table, so the
// right pane shows entries 20 to 24 and then blank lines.
TEST_F(LookupTest, RightBeepsOnceTheViewReachesTheEnd) {
  auto lookup = goods_lookup(25, {kKeyTab, kKeyRight, kKeyRight, kKeyRight, kKeyEnter});
  const uint64_t tones = speaker_tone_count();
  EXPECT_EQ(1, lookup->lookup_run());
  EXPECT_EQ(1u, beeps_since(tones));  // the third Right: T + V = 30 >= 25 in the right pane
  EXPECT_EQ(10, lookup->top());
  EXPECT_EQ(10, lookup->highlight());
  EXPECT_EQ(20, lookup->lookup_result_position());
  EXPECT_EQ("G021", screen_text(kRightKeyX, key_y(0), 4, 15));
  EXPECT_EQ("    ", screen_text(kRightKeyX, key_y(5), 4, 8));  // past the end: blank
}

struct NavCase {
  std::vector<KeyCode> keys;
  int32_t position;
  int beeps;
};

class LookupNavTest : public LookupTest, public ::testing::WithParamInterface<NavCase> {};

TEST_P(LookupNavTest, KeysMoveTheHighlight) {
  make_goods(25);
  std::vector<KeyCode> keys = {kKeyTab};
  keys.insert(keys.end(), GetParam().keys.begin(), GetParam().keys.end());
  keys.push_back(kKeyEnter);
  script_keys(keys);
  LookupField lookup(10, table_name(kGoodsTable), kGoodsColumns, "商品编号");
  const uint64_t tones = speaker_tone_count();
  EXPECT_EQ(1, lookup.lookup_run());
  EXPECT_EQ(GetParam().position, lookup.lookup_result_position());
  EXPECT_EQ(static_cast<uint64_t>(GetParam().beeps), beeps_since(tones));
  // Whatever the keys, the highlight may not rest on a blank line past the last entry.
  EXPECT_LT(lookup.top() + lookup.highlight(), 25);
}

// PgDn goes 20 entries on but stops at the last one, 0, 20, 24, and beeps when it is already
// there. The 21 Downs pass the end of the first view without a beep. The keys of the last case
// mean nothing in the list and are passed over silently.
INSTANTIATE_TEST_SUITE_P(
    Keys, LookupNavTest,
    ::testing::Values(NavCase{{kKeyUp}, 0, 1}, NavCase{{kKeyDown, kKeyDown}, 2, 0}, NavCase{{kKeyLeft}, 0, 1},
                      NavCase{{kKeyRight, kKeyLeft}, 0, 0}, NavCase{{kKeyPgDn}, 20, 0},
                      NavCase{{kKeyPgDn, kKeyPgDn}, 24, 0}, NavCase{{kKeyPgDn, kKeyPgDn, kKeyPgDn}, 24, 1},
                      NavCase{{kKeyPgDn, kKeyPgUp}, 0, 0}, NavCase{{kKeyEnd, kKeyHome}, 0, 0},
                      NavCase{{kKeyEnd, kKeyDown}, 24, 1}, NavCase{{kKeyEnd, kKeyUp, kKeyUp}, 22, 0},
                      NavCase{{kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown,
                               kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown,
                               kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown},
                              21,
                              0},
                      NavCase{{kKeyHome}, 0, 1}, NavCase{{kKeyF4, kKeyIns, 1}, 0, 0}));

// G, 0 and 2 lead to G020 at position 19. No key from G001 to G025 starts with G029, so the 9
// changes neither the highlight nor the search text.
TEST_F(LookupTest, TypedLettersFindTheFirstKeyThatStartsWithThem) {
  auto lookup = goods_lookup(25, {kKeyTab, 'G', '0', '2', '9', kKeyEnter});
  EXPECT_EQ(1, lookup->lookup_run());
  EXPECT_STREQ("G02", lookup->search_text());  // "9" continues no key and is dropped
  EXPECT_EQ(19, lookup->lookup_result_position());
  EXPECT_STREQ("G020", lookup->lookup_result_text());
  EXPECT_EQ("G02 ", screen_text(144 + 4 * 8 + 16, 109 + 18, 4, 12));
}

// The letters lead to position 14 and Down goes on from there to 15. The search text is emptied
// because it would no longer fit the highlighted key.
TEST_F(LookupTest, NavigationEmptiesTheSearchText) {
  auto lookup = goods_lookup(25, {kKeyTab, 'G', '0', '1', '5', kKeyDown, kKeyEnter});
  EXPECT_EQ(1, lookup->lookup_run());
  EXPECT_STREQ("", lookup->search_text());
  EXPECT_EQ(15, lookup->lookup_result_position());
  EXPECT_EQ("    ", screen_text(144 + 4 * 8 + 16, 109 + 18, 4, 12));
}

// On an empty input Enter acts like Tab and does not end the run, so it is the second Enter that
// picks.
TEST_F(LookupTest, EnterOnAnEmptyInputSwitchesToTheList) {
  auto lookup = goods_lookup(25, {kKeyEnter, kKeyDown, kKeyEnter});
  EXPECT_EQ(1, lookup->lookup_run());
  EXPECT_EQ(1, lookup->mode());
  EXPECT_EQ(1, lookup->lookup_result_position());
}

struct TypedCase {
  std::vector<KeyCode> keys;
  int32_t position;
  const char* text;
};

class LookupTypedTest : public LookupTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(LookupTypedTest, TypedValueEndsTheRun) {
  make_goods(25);
  std::vector<KeyCode> keys = GetParam().keys;
  keys.push_back(kKeyEnter);
  script_keys(keys);
  LookupField lookup(10, table_name(kGoodsTable), kGoodsColumns, "商品编号");
  EXPECT_EQ(1, lookup.lookup_run());
  EXPECT_EQ(0, lookup.mode());
  EXPECT_EQ(GetParam().position, lookup.lookup_result_position());
  EXPECT_STREQ(GetParam().text, lookup.lookup_result_text());
}

// A value found in no record is still handed back, with -1 as its position. A fifth character does
// not fit the key, and Up does nothing on the input line. In the last case the G typed before the
// visit to the list is still there when typing goes on, which gives G010.
INSTANTIATE_TEST_SUITE_P(Values, LookupTypedTest,
                         ::testing::Values(TypedCase{{'Z', 'Z', 'Z'}, -1, "ZZZ"},
                                           TypedCase{{'G', '0', '0', '3'}, 2, "G003"},
                                           TypedCase{{'G', '0', '0', '3', '9', kKeyUp}, 2, "G003"},  // width 4
                                           TypedCase{{'G', kKeyTab, kKeyDown, kKeyTab, '0', '1', '0'}, 9, "G010"}));

TEST_F(LookupTest, EscEndsWithZero) {
  auto lookup = goods_lookup(3, {kKeyTab, kKeyDown, kKeyEsc});
  EXPECT_EQ(0, lookup->lookup_run());
}

// The question after Del passes over x and takes y. With 24 entries left the view slides back to
// 24 - 20 = 4, so the highlight keeps its line but now stands on G024.
TEST_F(LookupTest, DeletingTheLastEntryOfTheLastPageMovesTheHighlightUp) {
  auto lookup = goods_lookup(25, {kKeyTab, kKeyEnd, kKeyDel, 'x', 'y', kKeyEnter});
  EXPECT_EQ(1, lookup->lookup_run());
  EXPECT_EQ(24, count(kGoodsTable));
  EXPECT_EQ(24, lookup->record_count());
  EXPECT_EQ(23, lookup->lookup_result_position());
  EXPECT_STREQ("G024", lookup->lookup_result_text());
  EXPECT_EQ("G024", screen_text(kRightKeyX, key_y(9), 4, 15));
  EXPECT_EQ("G005", screen_text(kLeftKeyX, key_y(0), 4, 8));
}

// Both n and Esc decline, and Esc closes only the question, not the list: the Enter after it still
// ends the run with 1.
TEST_F(LookupTest, DeclinedDeleteKeepsTheEntry) {
  auto lookup = goods_lookup(3, {kKeyTab, kKeyDel, 'n', kKeyDel, kKeyEsc, kKeyEnter});
  EXPECT_EQ(1, lookup->lookup_run());
  EXPECT_EQ(3, count(kGoodsTable));
  EXPECT_EQ(0, lookup->lookup_result_position());
}

// A capital Y counts as yes too. The one beep is from Down, which finds the list empty after the
// delete.
TEST_F(LookupTest, DeletingTheOnlyEntryLeavesAnEmptyList) {
  make_table(kCodes, {"Code", "Name"}, {"A4", "A20"}, {{A("L1"), A("损耗")}});
  script_keys({kKeyTab, kKeyDel, 'Y', kKeyDown, kKeyEnter});
  LookupField lookup(10, table_name(kCodes), "\x01\x02", "代码");
  const uint64_t tones = speaker_tone_count();
  EXPECT_EQ(1, lookup.lookup_run());
  EXPECT_EQ(1u, beeps_since(tones));
  EXPECT_EQ(0, count(kCodes));
  EXPECT_EQ(-1, lookup.lookup_result_position());
  EXPECT_STREQ("", lookup.lookup_result_text());
  EXPECT_EQ("    ", screen_text(kLeftKeyX, key_y(0), 4, 8));
}

TEST_F(LookupTest, DeleteByATypedNumberKeyPutsItByItsType) {
  make_table(kCodes, {"Number", "Name"}, {"S", "A20"}, {{S(7), A("七")}, {S(9), A("九")}});
  // The 9 is typed as text but has to match a short number. The y is not read by the run; it waits
  // in the script for the question of lookup_delete_entry.
  script_keys({'9', kKeyEnter, 'y'});
  LookupField lookup(10, table_name(kCodes), "\x01\x02", "代码");
  ASSERT_EQ(1, lookup.lookup_run());
  EXPECT_EQ(1, lookup.lookup_result_position());
  EXPECT_EQ(1, lookup.lookup_delete_entry());
  EXPECT_EQ(1, count(kCodes));
  EXPECT_EQ("7", value(kCodes, 1, 1));
  EXPECT_FALSE(lookup.failed());
}

TEST_F(LookupTest, TitleAGivesWayToTheKeyLabel) {
  make_goods(3);
  script_keys({kKeyEsc});
  LookupField lookup(10, table_name(kGoodsTable), "\x01\x02", "A");
  EXPECT_STREQ("商品编号", lookup.column(0).label);
  // The constructor has already drawn the title, so this can be checked before the run.
  EXPECT_EQ("商品编号", screen_text(144 + 8, 109, 8, 12));
  EXPECT_EQ(0, lookup.lookup_run());
}

// The constructor itself opens the box, beeps once and waits for the key. After that lookup_run
// returns 0 without needing another.
TEST_F(LookupTest, MissingEngchNameFailsWithTheErrorBox) {
  make_table(kCodes, {"Code", "Unknown"}, {"A4", "A20"}, {});
  script_keys({'x'});  // the key that closes the error box
  const uint64_t tones = speaker_tone_count();
  LookupField lookup(10, table_name(kCodes), "\x01\x02", "代码");
  EXPECT_TRUE(lookup.failed());
  EXPECT_EQ(1u, beeps_since(tones));
  EXPECT_EQ(0, lookup.lookup_run());
  EXPECT_EQ(nullptr, lookup.list_window());
}

TEST_F(LookupTest, WindowsSitWhereTheyShouldAndGiveTheScreenBack) {
  make_goods(25);
  fill_rect(0, 0, 640, 480, 7);  // the hint panel is cleared to grey at the end
  std::vector<uint8_t> before(640 * 480), after(640 * 480);
  vga_visible_indexes(before.data());
  {
    // The inner block destroys the field, and with it the windows, before the second picture is
    // taken.
    script_keys({kKeyTab, kKeyEsc});
    LookupField lookup(10, table_name(kGoodsTable), kGoodsColumns, "商品编号");
    const Window* list = lookup.list_window();
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(136, list->x);
    EXPECT_EQ(101, list->y);
    EXPECT_EQ(8 * 8 + 48, list->width);  // s = 2k = 8 for a key of 4
    EXPECT_EQ(18 * 10 + 52, list->height);
    const Window* detail = lookup.detail_window();
    EXPECT_EQ(18 * 10 + 149, detail->y);
    EXPECT_EQ(8 * (20 + 10) + 32, detail->width);
    EXPECT_EQ(18 * 5, detail->height);
    EXPECT_EQ(0, lookup.lookup_run());
    shot("lookup_start");
  }
  vga_visible_indexes(after.data());
  EXPECT_EQ(before, after);
}

}  // namespace
