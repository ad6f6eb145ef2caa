// The chooser of saved condition sets on a demo installation: what it lists,
// what Enter, Esc and Del do, and the query items that start from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/engine/engine.h"
#include "screen/key_source.h"
#include "shell/inventory_tables.h"
#include "shell/saved_condition_chooser.h"
#include "tables/table_directory.h"
#include "tests/support/installation.h"
#include "tests/support/screen_text.h"

namespace {

// The eight rows of the list at the first key read (GB2312, trailing blanks cut).
std::vector<std::string> g_rows;
std::string g_error;

void take_rows(uint64_t, uint32_t wait) {
  if (wait != kKeyPauseMs) return;
  std::string e = screen_text(224, 350, 3, 12);
  e.erase(e.find_last_not_of(' ') + 1);
  if (!e.empty()) g_error = e;
  if (!g_rows.empty()) return;
  for (int i = 0; i < 8; ++i) {
    std::string row = screen_text(184, 98 + 18 * i, 36, i == 0 ? 14 : 0);
    row.erase(row.find_last_not_of(' ') + 1);
    if (!row.empty()) g_rows.push_back(row);
  }
}

struct Set {
  short table;
  const char* name;
};

class Chooser : public InstalledTest {
 protected:
  void SetUp() override {
    InstalledTest::SetUp();
    g_rows.clear();
    g_error.clear();
    clock_set_wait_hook(take_rows);
  }
  void TearDown() override {
    inventory_tables_fail_allocations(false);
    InstalledTest::TearDown();
  }
  // The condition table with just these sets.
  static void fill(TableId store, const std::vector<Set>& sets) {
    ASSERT_EQ(0, table_empty(table_name(store)));
    TableHandle t;
    RecordHandle r;
    ASSERT_EQ(0, table_open(table_name(store), &t, 0, 0));
    ASSERT_EQ(0, recbuf_open(t, &r));
    for (const Set& s : sets) {
      put_short(r, 1, s.table);
      put_alpha(r, 2, s.name);
      ASSERT_EQ(0, record_append(t, r));
    }
    table_close(t);
  }
  // The names of the table's sets in a store, in order.
  static std::vector<std::string> names(TableId store, short table) {
    std::vector<std::string> out;
    TableHandle t;
    RecordHandle r;
    if (table_open(table_name(store), &t, 0, 0) != 0) return out;
    recbuf_open(t, &r);
    for (short rc = record_first(t); rc == 0; rc = record_next(t)) {
      record_get(t, r);
      short id = 0;
      char name[40] = {};
      get_short(r, 1, &id);
      get_alpha(r, 2, sizeof name, name);
      if (id == table) out.push_back(name);
    }
    table_close(t);
    return out;
  }
  const char* choose(TableId store, TableId table, const std::vector<uint16_t>& k) {
    keys(k);
    return choose_saved_condition(chosen_, store, table);
  }
  char chosen_[kChosenNameBytes] = {};
};

TEST_F(Chooser, ListsTheTableOwnNamesAConsecutiveRepeatOnce) {
  fill(kSavedQuery, {{9, "A"}, {9, "A"}, {8, "B"}, {9, "C"}, {9, "A"}, {8, "A"}, {9, "A"}});
  EXPECT_EQ(nullptr, choose(kSavedQuery, kStockOut, {kKeyEsc}));
  EXPECT_EQ((std::vector<std::string>{"A", "C", "A"}), g_rows);
  g_rows.clear();
  const char* got = choose(kSavedQuery, kStockOut, {kKeyDown, kKeyEnter});
  ASSERT_NE(nullptr, got);
  EXPECT_STREQ("C", got);
}

TEST_F(Chooser, NoSetOfTheTableShowsError158) {
  for (const std::vector<Set>& sets : {std::vector<Set>{}, std::vector<Set>{{8, "B"}}}) {
    fill(kSavedQuery, sets);
    g_error.clear();
    EXPECT_EQ(nullptr, choose(kSavedQuery, kStockOut, {kKeyEnter}));
    EXPECT_EQ("158", g_error);
    EXPECT_EQ(2u, key_script_position());  // the error box took the key
  }
}

TEST_F(Chooser, DelAsksAndYesDeletesTheSetWhileEnterKeepsIt) {
  fill(kSavedQuery, {{9, "A"}, {9, "C"}, {8, "C"}});
  // Del, Enter (the default no): the chooser stays; Esc.
  EXPECT_EQ(nullptr, choose(kSavedQuery, kStockOut, {kKeyDown, kKeyDel, kKeyEnter, kKeyEsc}));
  EXPECT_EQ(8u, key_script_position());  // all four keys read
  EXPECT_EQ((std::vector<std::string>{"A", "C"}), names(kSavedQuery, kStockOut));
  // Del, y: the set of this table goes, the same name of another table stays.
  EXPECT_EQ(nullptr, choose(kSavedQuery, kStockOut, {kKeyDown, kKeyDel, 'y'}));
  EXPECT_EQ(std::vector<std::string>{"A"}, names(kSavedQuery, kStockOut));
  EXPECT_EQ(std::vector<std::string>{"C"}, names(kSavedQuery, kStockIn));
}

TEST_F(Chooser, DeletingASavedStatisticsRemovesItsQueryConditionsToo) {
  const std::vector<std::string> before = names(kSavedQueryConditions, kStockOut);
  ASSERT_EQ(2u, before.size());
  EXPECT_EQ(nullptr, choose(kSavedStatistics, kStockOut, {kKeyDel, 'Y'}));
  EXPECT_EQ(std::vector<std::string>{before[1]}, names(kSavedStatistics, kStockOut));
  EXPECT_EQ(std::vector<std::string>{before[1]}, names(kSavedQueryConditions, kStockOut));
}

TEST_F(Chooser, TheConditionalQueryRunsNothingWhenNothingIsChosen) {
  InventoryTables tables;
  keys({kKeyEsc});
  EXPECT_EQ(1, tables.saved_query(tables.stock_out));
  EXPECT_EQ(2u, key_script_position());
}

TEST_F(Chooser, QueriesWithoutMemoryShowError140) {
  inventory_tables_fail_allocations(true);
  InventoryTables tables;
  for (TableId table : {tables.store, tables.stock_in, tables.stock_out, tables.shortage, tables.loss}) {
    g_error.clear();
    keys({kKeyEnter});
    EXPECT_EQ(1, tables.universal_query(table));
    EXPECT_EQ("140", g_error);
  }
  // The conditional query: a set chosen first, then no memory for the query.
  g_error.clear();
  keys({kKeyEnter, kKeyEnter});
  EXPECT_EQ(1, tables.saved_query(tables.stock_out));
  EXPECT_EQ("140", g_error);
}

}  // namespace
