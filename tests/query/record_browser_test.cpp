// The record browser on the name cards of a demo installation: what each key
// does to the grid, read-only and editable, checked before every key read and
// in the table afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/engine/engine.h"
#include "query/record_browser.h"
#include "screen/key_source.h"
#include "tables/table_directory.h"
#include "tests/support/installation.h"
#include "tests/support/screen_text.h"

namespace {

// The browser's state before every key read.
struct State {
  int32_t top, cursor, count;
  int16_t first_column, shown_columns;
  int beeps;
  bool operator==(const State&) const = default;
};
RecordBrowser* g_browser = nullptr;
std::vector<State> g_states;
int (*g_beeps)() = nullptr;

void take_state(uint64_t, uint32_t wait) {
  if (wait != kKeyPauseMs || !g_browser) return;
  const RecordBrowser& b = *g_browser;
  g_states.push_back({b.top, b.cursor, b.count, b.first_column, b.shown_columns, g_beeps ? g_beeps() : 0});
}

class Browser : public InstalledTest {
 protected:
  void SetUp() override {
    InstalledTest::SetUp();
    g_states.clear();
    self_ = this;
    g_beeps = [] { return self_->beeps(); };
  }
  void TearDown() override {
    g_browser = nullptr;
    InstalledTest::TearDown();
  }
  // Runs the browser of table in mode on keys; states[i] is the state before key i.
  void browse(TableId table, uint8_t mode, const std::vector<uint16_t>& k) {
    keys(k);
    RecordBrowser b(table, mode);
    g_browser = &b;
    clock_set_wait_hook(take_state);
    b.browse_run();
    clock_set_wait_hook(nullptr);
    g_browser = nullptr;
    final_ = {b.top, b.cursor, b.count, b.first_column, b.shown_columns, beeps()};
  }
  int32_t records(TableId id) {
    TableHandle t;
    RecordNumber n = -1;
    if (table_open(table_name(id), &t, 0, 0) == 0) {
      table_record_count(t, &n);
      table_close(t);
    }
    return n;
  }
  static inline Browser* self_ = nullptr;
  State final_{};
};

TEST_F(Browser, ReadOnlyKeysThatWouldChangeBeepAndTabStartsTheLoopAgain) {
  browse(kNameCard, RecordBrowser::kReadOnly, {kKeyIns, kKeyDel, ' ', kKeyTab, kKeyDown, kKeyEsc});
  ASSERT_EQ(6u, g_states.size());
  EXPECT_EQ(3, g_states[3].beeps - g_states[0].beeps);
  EXPECT_EQ(1, g_states[5].cursor);  // the loop went on after Tab
  EXPECT_EQ(14, records(kNameCard));
}

TEST_F(Browser, ModesSetTheGridLinesAndWhetherTheFormIsThere) {
  struct Case {
    uint8_t mode;
    int16_t lines;
    uint8_t mode_after;
    int form_panel;  // cyan pixels of the form's panel below the grid
  };
  for (const Case& c : {Case{RecordBrowser::kEditable, 6, RecordBrowser::kEditable, 1},
                        Case{RecordBrowser::kReadOnly, 16, RecordBrowser::kReadOnly, 0},
                        Case{RecordBrowser::kEditableWide, 12, RecordBrowser::kEditable, 1}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    keys({kKeyEsc});
    RecordBrowser b(kNameCard, c.mode);
    EXPECT_EQ(c.lines, b.lines);
    EXPECT_EQ(c.mode_after, b.mode);
    // The ridge frame ends 18 x lines + 36 below the grid's top.
    EXPECT_GT(count_pixels(148, 72 + 18 * c.lines + 30, 488, 6, 2), 0);
    EXPECT_EQ(c.form_panel, count_pixels(150, 400, 476, 10, 3) > 0 ? 1 : 0);
  }
}

TEST_F(Browser, LinesAndPagesMoveTheCursorAsTheKeysSay) {
  // 14 cards, 16 lines: one page. Then the diary in the editable grid of 6 lines.
  browse(kNameCard, RecordBrowser::kReadOnly, {kKeyUp, kKeyPgDn, kKeyPgDn, kKeyDown, kKeyPgUp, kKeyEsc});
  EXPECT_EQ(1, g_states[1].beeps - g_states[0].beeps);  // Up on the first record
  EXPECT_EQ(13, g_states[2].cursor);                    // PageDown on the only page: the last record
  EXPECT_EQ(1, g_states[3].beeps - g_states[2].beeps);  // already there
  EXPECT_EQ(1, g_states[4].beeps - g_states[3].beeps);  // Down on the last record
  EXPECT_EQ(0, g_states[5].cursor);                     // PageUp: the first line

  g_states.clear();
  const int32_t days = records(kManagerDiary);
  ASSERT_GT(days, 12);
  browse(kManagerDiary, RecordBrowser::kEditable,
         {kKeyPgDn, kKeyDown, kKeyPgUp, kKeyDown, kKeyDown, kKeyPgDn, kKeyPgUp, kKeyPgUp, kKeyUp, kKeyEsc});
  const std::vector<std::pair<int, int>> expected = {{0, 0}, {6, 5}, {7, 5}, {1, 0}, {1, 1},
                                                     {1, 2}, {7, 5}, {1, 0}, {0, 0}, {0, 0}};
  ASSERT_EQ(expected.size(), g_states.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i].first, g_states[i].top) << "before key " << i;
    EXPECT_EQ(expected[i].second, g_states[i].cursor) << "before key " << i;
  }
  EXPECT_EQ(1, final_.beeps - g_states[8].beeps);  // Up on the first record
}

// Right shows one more field on the right and drops on the left what no longer
// fits; the layout then takes in what fits on either side.
TEST_F(Browser, ColumnsScrollRightAndTheRightEndIsFilledFromTheRight) {
  struct Case {
    TableId table;
    std::vector<uint16_t> keys;
    // first column and shown columns before each key and at the end
    std::vector<std::pair<int, int>> columns;
    int beeps;
  };
  const uint16_t L = kKeyLeft, R = kKeyRight;
  // Name cards: 64 64 128 240 320 64 112 96 112 240 64 80 pixels in a grid of 472.
  // Diary: 80 64 64 80 384 128 192 240; Left from PLACE (5) lays out from EVENT
  // alone, which leaves room for EVENTKIND: the grid is filled from the right.
  for (const Case& c : {Case{kNameCard,
                             {L, R, R, R, R, R, R, R, R, kKeyEsc},
                             {{0, 3}, {0, 3}, {1, 3}, {4, 2}, {5, 4}, {7, 3}, {8, 3}, {9, 3}, {9, 3}, {9, 3}, {9, 3}},
                             3},
                        Case{kManagerDiary,
                             {R, R, R, R, L, L, L, kKeyEsc},
                             {{0, 4}, {3, 2}, {5, 2}, {6, 2}, {6, 2}, {5, 2}, {3, 2}, {0, 4}, {0, 4}},
                             1}}) {
    SCOPED_TRACE(c.table);
    g_states.clear();
    browse(c.table, RecordBrowser::kReadOnly, c.keys);
    ASSERT_EQ(c.keys.size(), g_states.size());
    g_states.push_back(final_);
    for (size_t i = 0; i < g_states.size(); ++i) {
      EXPECT_EQ(c.columns[i], (std::pair<int, int>{g_states[i].first_column, g_states[i].shown_columns}))
          << "before key " << i;
    }
    EXPECT_EQ(c.beeps, final_.beeps - g_states[0].beeps);
  }
}

TEST_F(Browser, GridShowsLabelsAndRightAlignedValuesUnderTheBar) {
  keys({kKeyEsc});
  RecordBrowser b(kNameCard, RecordBrowser::kReadOnly);
  EXPECT_EQ("名片编号", screen_text(156, 80, 8, 12));
  EXPECT_EQ("  MP0001", screen_text(156, 98, 8, 14));  // right-aligned in 8 cells
  EXPECT_EQ("  孙国平", screen_text(228, 98, 8, 14));
  EXPECT_EQ(0, count_pixels(152, 98, 280, 18, 5));  // no bar before the loop
  g_browser = &b;
  b.browse_run();
  EXPECT_EQ(0, count_pixels(152, 98, 280, 18, 5));  // Esc took the bar away
}

TEST_F(Browser, DeletingKeepsTheCursorOnARecordAndNoKeepsEverything) {
  // 14 cards in 6 lines: PageDown twice stands on the last card, on line 1 of the third page.
  browse(kNameCard, RecordBrowser::kEditable,
         {kKeyPgDn, kKeyPgDn, kKeyDel, 'n', kKeyDel, kKeyEsc, kKeyDel, 'y', kKeyDel, 'Y', kKeyEsc});
  ASSERT_EQ(11u, g_states.size());
  EXPECT_EQ((std::pair{12, 1}), (std::pair{g_states[2].top, g_states[2].cursor}));
  EXPECT_EQ(g_states[2].count, g_states[6].count);  // 'n' and Esc kept it
  // The last card deleted: the cursor one line up, on the new last card.
  EXPECT_EQ(13, g_states[8].count);
  EXPECT_EQ((std::pair{12, 0}), (std::pair{g_states[8].top, g_states[8].cursor}));
  // The only card of the page deleted: the page goes back one card.
  EXPECT_EQ(12, final_.count);
  EXPECT_EQ((std::pair{11, 0}), (std::pair{final_.top, final_.cursor}));
  EXPECT_EQ(12, records(kNameCard));
  EXPECT_EQ(std::vector<std::string>{}, [&] {
    std::vector<std::string> gone;
    for (const std::string& row : exported("DATA/NAMECARD"))
      if (row.rfind("MP0013", 0) == 0 || row.rfind("MP0014", 0) == 0) gone.push_back(row);
    return gone;
  }());
}

TEST_F(Browser, EditableModeAddsAndChangesThroughTheForm) {
  std::vector<uint16_t> k = {kKeyIns};
  for (uint16_t c : text("MP0099")) k.push_back(c);
  k.insert(k.end(), {kKeyEsc, 'y', ' ', kKeyDown, 'Z', kKeyEsc, 'y', kKeyEsc});
  browse(kNameCard, RecordBrowser::kEditable, k);
  EXPECT_EQ(15, final_.count);
  const std::vector<std::string> rows = exported("DATA/NAMECARD");
  ASSERT_EQ(16u, rows.size());
  EXPECT_EQ(0u, rows.back().rfind("MP0099,", 0));
  // Space changed the card under the cursor, the first: its person now holds the Z.
  EXPECT_EQ(0u, rows[1].rfind("MP0001,", 0));
  EXPECT_NE(std::string::npos, rows[1].find('Z'));
}

TEST_F(Browser, FieldWiderThanTheGridIsShownCutToIt) {
  const char* names[] = {"REMARK", "CARDNO"};
  const char* types[] = {"A70", "A6"};
  ASSERT_EQ(0, table_create_keyed(table_name(kTmpTable), 2, names, types, 1));
  TableHandle t;
  RecordHandle r;
  ASSERT_EQ(0, table_open(table_name(kTmpTable), &t, 0, 0));
  ASSERT_EQ(0, recbuf_open(t, &r));
  ASSERT_EQ(0, put_alpha(r, 1, std::string(70, 'W').c_str()));
  ASSERT_EQ(0, record_append(t, r));
  table_close(t);
  keys({kKeyRight, kKeyEsc});
  RecordBrowser b(kTmpTable, RecordBrowser::kReadOnly);
  EXPECT_EQ(1, b.shown_columns);
  EXPECT_EQ(std::string(59, 'W'), screen_text(156, 98, 59, 14));
  EXPECT_EQ(0, count_pixels(628, 98, 12, 18, 14));  // nothing beyond the grid
  b.browse_run();
  EXPECT_EQ(1, b.first_column);  // Right shows the next field
}

}  // namespace
