// The universal and the conditional query on a demo installation, keys in,
// the result table read back when it is filled and the saved sets afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/bios/printer.h"
#include "platform/clock/clock.h"
#include "platform/dos/encoding.h"
#include "platform/engine/engine.h"
#include "query/query.h"
#include "query/result_table_hook.h"
#include "query/saved_conditions.h"
#include "screen/key_source.h"
#include "tables/table_directory.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/installation.h"
#include "tests/support/key_list.h"
#include "tests/support/screen_text.h"
#include "tests/support/table_cell.h"

namespace {

// What the result hook saw: the header and every record's fields (GB2312).
struct Result {
  std::vector<std::string> labels;
  std::vector<std::vector<std::string>> rows;
};
std::vector<Result> g_results;

std::string utf8(const char* gb) {
  std::string out;
  gb2312_to_utf8(gb, &out);
  return out;
}

void keep_result(const char*, const char* table, const char* const* labels, int16_t count) {
  Result r;
  for (int i = 0; i < count; ++i) r.labels.push_back(labels[i]);
  if (!table_texts(table, &r.rows)) return;
  g_results.push_back(r);
}

// Per key read: the row pointer of the condition window (its row, -1 when none),
// the highlighted item of the result menu, the error number of an error box.
struct Shot {
  int pointer = -1;
  std::string menu_item;
  std::string error;
};
std::vector<Shot> g_shots;

void take_shot(uint64_t, uint32_t wait) {
  if (wait != kKeyPauseMs) return;
  Shot s;
  for (int r = 0; r < 19 && s.pointer < 0; ++r)
    if (screen_text(152, 72 + 18 * r, 2, 0) == "\xA6\xBC") s.pointer = r;
  for (int i = 0; i < 3; ++i) {
    std::string t = screen_text(32, 150 + 18 * i, 8, 14);
    t.erase(t.find_last_not_of(' ') + 1);
    if (!t.empty() && t.find('?') == std::string::npos) s.menu_item = t;
  }
  s.error = screen_text(224, 350, 3, 12);
  s.error.erase(s.error.find_last_not_of(' ') + 1);
  g_shots.push_back(s);
}

bool error_shown(const std::string& number) {
  for (const Shot& s : g_shots)
    if (s.error == number) return true;
  return false;
}

class QueryRun : public InstalledTest {
 protected:
  void SetUp() override {
    InstalledTest::SetUp();
    g_results.clear();
    g_shots.clear();
    set_result_table_hook(keep_result);
    clock_set_wait_hook(take_shot);
  }
  void TearDown() override {
    set_result_table_hook(nullptr);
    InstalledTest::TearDown();
  }
  int16_t universal(TableId table, const std::vector<uint16_t>& k) {
    keys(k);
    Query q(table);
    return q.run_universal();
  }
  int16_t saved(TableId table, const char* name, const std::vector<uint16_t>& k) {
    keys(k);
    Query q(table);
    return q.run_saved(name, kSavedQuery);
  }
  static bool tmptable_exists() {
    short flag = 1;
    return table_exists("TMPTABLE", &flag) == 0 && flag;
  }
  // The saved queries as the table tool exports them, header first.
  std::vector<std::string> saved_queries() { return exported(table_name(kSavedQuery)); }
  // Replaces the shortage table by a small one: a text, a short and a date field.
  void small_shortage_table() {
    const char* names[] = {"GOODSNO", "SHELFLIFE", "LACKDATE"};
    const char* types[] = {"A8", "S", "D"};
    ASSERT_EQ(0, table_create(table_name(kShortage), 3, names, types));
    TableHandle t;
    RecordHandle r;
    ASSERT_EQ(0, table_open(table_name(kShortage), &t, 0, 0));
    ASSERT_EQ(0, recbuf_open(t, &r));
    const struct {
      const char* no;
      short life;
    } rows[] = {{"A1", 5}, {"B2", 11}, {"C3", 30}, {"D4", 10}};
    for (const auto& row : rows) {
      put_alpha(r, 1, row.no);
      put_short(r, 2, row.life);
      DateValue d = 0;
      date_encode(6, 1, 2026, &d);
      put_date(r, 3, d);
      ASSERT_EQ(0, record_append(t, r));
    }
    table_close(t);
  }
};

// The stock-out notes' condition list: 出库单号 0 .. 出库数量 5 .. 出库日期 8 .. 购货单位 11.
// Esc at the name and at the result menu close every case.
const std::vector<uint16_t> kLeave = {kKeyEsc, kKeyEsc};

struct Case {
  const char* what;
  std::vector<uint16_t> keys;
  size_t records;
  std::vector<std::string> labels;
};

TEST_F(QueryRun, UniversalQueriesOnTheStockOutNotes) {
  const std::vector<uint16_t> quantity = repeat(kKeyDown, 5) + std::vector<uint16_t>{kKeyEnter};
  const std::vector<uint16_t> client_too = repeat(kKeyDown, 6) + std::vector<uint16_t>{kKeyEnter, kKeyEsc};
  const Case cases[] = {
      {"no condition field copies every record", {kKeyEsc, kKeyEnter, kKeyEsc, kKeyEsc, kKeyEsc}, 50, {"出库单号"}},
      {"a condition field is shown without being chosen",
       quantity + std::vector<uint16_t>{kKeyEsc} + text(">10") + std::vector<uint16_t>{kKeyEnter, kKeyF5, kKeyEsc} +
           kLeave,
       40,
       {"出库数量"}},
      {"a condition field is not offered for showing: Enter ticks the next field",
       {kKeyEnter, kKeyEsc, kKeyF5, kKeyEnter, kKeyEsc, kKeyEsc, kKeyEsc, kKeyEsc},
       50,
       {"出库单号", "商品编号"}},
      {"F5 while typing takes the typed condition",
       quantity + std::vector<uint16_t>{kKeyEsc} + text(">10") + std::vector<uint16_t>{kKeyF5, kKeyEsc} + kLeave,
       40,
       {"出库数量"}},
      {"a condition never confirmed accepts every record",
       quantity + client_too + text(">10") + std::vector<uint16_t>{kKeyDown, kKeyF5, kKeyEsc, kKeyEnter} + kLeave,
       50,
       {"出库数量", "购货单位"}},
      {"the fuzzy answer Y finds the text anywhere",
       quantity + client_too + std::vector<uint16_t>{kKeyDown} + gb_keys("百货") +
           std::vector<uint16_t>{kKeyEnter, kKeyF5, kKeyEsc, 'y'} + kLeave,
       12,
       {"出库数量", "购货单位"}},
      {"the fuzzy answer N matches whole values only",
       quantity + client_too + std::vector<uint16_t>{kKeyDown} + gb_keys("百货") +
           std::vector<uint16_t>{kKeyEnter, kKeyF5, kKeyEsc, 'n'} + kLeave,
       0,
       {"出库数量", "购货单位"}},
      {"N with a whole value",
       quantity + client_too + std::vector<uint16_t>{kKeyDown} + gb_keys("绍兴百货大楼") +
           std::vector<uint16_t>{kKeyEnter, kKeyF5, kKeyEsc, 'n'} + kLeave,
       6,
       {"出库数量", "购货单位"}},
      {"a date range and a number together",
       quantity + repeat(kKeyDown, 3) + std::vector<uint16_t>{kKeyEnter, kKeyEsc} + text(">10") +
           std::vector<uint16_t>{kKeyEnter} + text("20260701") + std::vector<uint16_t>{kKeyEnter} + text("20261130") +
           std::vector<uint16_t>{kKeyEnter, kKeyF5, kKeyEsc} + kLeave,
       17,
       {"出库数量", "出库日期"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_results.clear();
    EXPECT_EQ(0, universal(kStockOut, c.keys));
    ASSERT_EQ(1u, g_results.size());
    EXPECT_EQ(c.labels, g_results[0].labels);
    EXPECT_EQ(c.records, g_results[0].rows.size());
    EXPECT_FALSE(tmptable_exists());
  }
}

TEST_F(QueryRun, AShortFieldIsTestedAsANumberAndAllConditionFieldsSkipTheDisplayChoice) {
  small_shortage_table();
  // Every field a condition field: the next keys go to the fuzzy question, not to a display choice.
  EXPECT_EQ(0, universal(kShortage,
                         std::vector<uint16_t>{kKeyEnter, kKeyDown, kKeyEnter, kKeyDown, kKeyEnter, kKeyEsc, kKeyDown} +
                             text(">10") + std::vector<uint16_t>{kKeyEnter, kKeyF5, kKeyEnter} + kLeave));
  ASSERT_EQ(1u, g_results.size());
  EXPECT_EQ((std::vector<std::string>{"商品编号", "保质期", "缺货日期"}), g_results[0].labels);
  ASSERT_EQ(2u, g_results[0].rows.size());
  EXPECT_EQ("B2", g_results[0].rows[0][0]);
  EXPECT_EQ("11", g_results[0].rows[0][1]);
  EXPECT_EQ("C3", g_results[0].rows[1][0]);
}

TEST_F(QueryRun, EighteenConditionFieldsAreAcceptedNineteenRefused) {
  std::vector<uint16_t> k;
  for (int i = 0; i < 19; ++i) k = k + std::vector<uint16_t>{kKeyEnter, kKeyDown};
  // Esc with 19: error 163 and the list stays; one untick and Esc ends the choice;
  // Esc in the condition entry abandons the run.
  k = k + std::vector<uint16_t>{kKeyEsc, kKeyEnter, kKeyUp, kKeyEnter, kKeyEsc, kKeyEsc};
  keys(k);
  Query q(kStore);
  EXPECT_EQ(1, q.run_universal());
  EXPECT_TRUE(error_shown("163"));
  EXPECT_EQ(18, q.condition_count);
  EXPECT_TRUE(g_results.empty());
  EXPECT_FALSE(tmptable_exists());
}

TEST_F(QueryRun, TheEntryKeysMoveAndBeepAtTheEnds) {
  // Three conditions: PgDn to the last (beep), Enter there confirms and stays
  // (beep), PgUp to the first (beep), F4 on the unmarked first (beep), Up (beep).
  const std::vector<uint16_t> three = {kKeyDown, kKeyDown,  kKeyDown, kKeyDown, kKeyDown, kKeyEnter, kKeyDown, kKeyDown,
                                       kKeyDown, kKeyEnter, kKeyDown, kKeyDown, kKeyDown, kKeyEnter, kKeyEsc};
  const int before = beeps();
  EXPECT_EQ(
      1, universal(kStockOut, three + std::vector<uint16_t>{kKeyPgDn, kKeyEnter, kKeyPgUp, kKeyF4, kKeyUp, kKeyEsc}));
  EXPECT_EQ(5, beeps() - before);
  // The pointer at each key of the entry: first row, then the last after PgDn and
  // after Enter on it, the first after PgUp and after F4 and Up.
  std::vector<int> pointers;
  for (size_t i = g_shots.size() - 6; i < g_shots.size(); ++i) pointers.push_back(g_shots[i].pointer);
  EXPECT_EQ((std::vector<int>{0, 2, 2, 0, 0, 0}), pointers);
}

TEST_F(QueryRun, F4ClearsAMarkedConditionSoItAcceptsEveryRecordAgain) {
  const int before = beeps();
  EXPECT_EQ(0, universal(kStockOut, repeat(kKeyDown, 5) + std::vector<uint16_t>{kKeyEnter, kKeyEsc} + text(">10") +
                                        std::vector<uint16_t>{kKeyEnter, kKeyF4, kKeyF5, kKeyEsc} + kLeave));
  EXPECT_EQ(1, beeps() - before);  // only Enter on the last condition
  ASSERT_EQ(1u, g_results.size());
  EXPECT_EQ(50u, g_results[0].rows.size());
}

TEST_F(QueryRun, TheResultMenuReturnsToItsFirstItemAfterBrowsingAndStaysAfterPrinting) {
  small_shortage_table();
  const std::string spool_file = install() + "/TEST.PRN";
  bios_printer_set_target(spool_file.c_str());
  // No condition, two fields shown, no name; in the menu: Down, print (one page:
  // one key), Up, browse, Esc in the viewer, Esc.
  EXPECT_EQ(0, universal(kShortage, {kKeyEsc, kKeyEnter, kKeyDown, kKeyEnter, kKeyEsc, kKeyEsc, kKeyDown, kKeyEnter,
                                     kKeyEnter, kKeyUp, kKeyEnter, kKeyEsc, kKeyEsc}));
  std::vector<std::string> items;
  for (const Shot& s : g_shots)
    if (!s.menu_item.empty()) items.push_back(s.menu_item);
  EXPECT_EQ((std::vector<std::string>{"浏览结果", "打印结果", "打印结果", "打印结果", "浏览结果", "浏览结果"}), items);
  bios_printer_flush();
  std::vector<uint8_t> spool = read_file_bytes(spool_file);
  bios_printer_set_target(nullptr);
  const std::string printed(spool.begin(), spool.end());
  EXPECT_NE(std::string::npos, printed.find("C3"));
  EXPECT_FALSE(tmptable_exists());
}

TEST_F(QueryRun, ATmpTableLeftBehindIsReplacedByTheNextRun) {
  small_shortage_table();
  const char* names[] = {"JUNK"};
  const char* types[] = {"A4"};
  ASSERT_EQ(0, table_create("TMPTABLE", 1, names, types));
  EXPECT_EQ(0, universal(kShortage, {kKeyEsc, kKeyEnter, kKeyEsc, kKeyEsc, kKeyEsc}));
  ASSERT_EQ(1u, g_results.size());
  EXPECT_EQ(std::vector<std::string>{"商品编号"}, g_results[0].labels);
  EXPECT_EQ(4u, g_results[0].rows.size());
  EXPECT_FALSE(tmptable_exists());
}

TEST_F(QueryRun, AQueryGoneAfterAFailedRunTakesItsResultTableWithIt) {
  {
    Query q(kStockOut);
    ASSERT_EQ(0, q.schema_open_full());
    q.display_all_fields();
    ASSERT_EQ(0, q.create_result_table());
    EXPECT_TRUE(tmptable_exists());
  }
  EXPECT_FALSE(tmptable_exists());
}

TEST_F(QueryRun, AnEmptyTableGivesAnEmptyResult) {
  const char* names[] = {"GOODSNO"};
  const char* types[] = {"A8"};
  ASSERT_EQ(0, table_create(table_name(kShortage), 1, names, types));
  EXPECT_EQ(0, universal(kShortage, {kKeyEsc, kKeyEnter, kKeyEsc, kKeyEsc, kKeyEnter, kKeyEsc, kKeyEsc}));
  ASSERT_EQ(1u, g_results.size());
  EXPECT_TRUE(g_results[0].rows.empty());
  for (const Shot& s : g_shots) EXPECT_EQ("", s.error);
}

TEST_F(QueryRun, ATableThatCannotBeOpenedEndsTheRunWithItsError) {
  ASSERT_EQ(0, table_delete(table_name(kShortage)));
  EXPECT_EQ(1, universal(kShortage, {kKeyEnter}));
  EXPECT_TRUE(error_shown("120"));
  EXPECT_FALSE(tmptable_exists());
}

TEST_F(QueryRun, AFullDiskWhileTheResultIsWrittenLeavesNoResultTable) {
  // Many notes, then a file-size limit that the result table passes half way.
  TableHandle t;
  RecordHandle r;
  ASSERT_EQ(0, table_open(table_name(kStockOut), &t, 0, 0));
  ASSERT_EQ(0, recbuf_open(t, &r));
  ASSERT_EQ(0, record_first(t));
  ASSERT_EQ(0, record_get(t, r));
  ASSERT_EQ(0, engine_begin_bulk(t));
  for (int i = 0; i < 6000; ++i) {
    char no[16];
    std::snprintf(no, sizeof no, "ZZ%06d", i);
    put_alpha(r, 1, no);
    ASSERT_EQ(0, record_append(t, r));
  }
  ASSERT_EQ(0, engine_end_bulk(t));
  ASSERT_EQ(0, table_close(t));
  // Every field shown, so the result grows past the limit.
  std::vector<uint16_t> k = {kKeyEsc};
  for (int i = 0; i < 17; ++i) k = k + std::vector<uint16_t>{kKeyEnter, kKeyDown};
  k = k + std::vector<uint16_t>{kKeyEsc, kKeyEnter, kKeyEnter};
  int16_t result = 0;
  {
    FileSizeLimit full(256 * 1024);
    result = universal(kStockOut, k);
  }
  EXPECT_EQ(1, result);
  bool engine_error = false;
  for (const Shot& s : g_shots) engine_error = engine_error || !s.error.empty();
  EXPECT_TRUE(engine_error);
  EXPECT_TRUE(g_results.empty());
  EXPECT_FALSE(tmptable_exists());
}

// Saving: a name of its own is appended; a name of another table is a second
// record; an existing name of this table asks, Esc overwrites in its place, N
// lets the user type another name.
TEST_F(QueryRun, SavingAppendsOverwritesInPlaceAndAsksForAnotherName) {
  const std::vector<std::string> before = saved_queries();
  ASSERT_EQ(u8"9,大额出库单查询,00000000010000000,10100100110110000", before[4]);
  // 1: no condition, 出库单号 shown, saved under 按商品查询入库单 (a stock-in name).
  EXPECT_EQ(0, universal(kStockOut, std::vector<uint16_t>{kKeyEsc, kKeyEnter, kKeyEsc} + gb_keys("按商品查询入库单") +
                                        std::vector<uint16_t>{kKeyEnter, kKeyEsc}));
  // 2: the same over 大额出库单查询, Esc at the question.
  EXPECT_EQ(0, universal(kStockOut, std::vector<uint16_t>{kKeyEsc, kKeyEnter, kKeyEsc} + gb_keys("大额出库单查询") +
                                        std::vector<uint16_t>{kKeyEnter, kKeyEsc, kKeyEsc}));
  // 3: 大额出库单查询 again, N, then another name typed on.
  EXPECT_EQ(
      0, universal(kStockOut, std::vector<uint16_t>{kKeyEsc, kKeyDown, kKeyEnter, kKeyEsc} + gb_keys("大额出库单查询") +
                                  std::vector<uint16_t>{kKeyEnter, 'n', '2', kKeyEnter, kKeyEsc}));
  const std::vector<std::string> after = saved_queries();
  ASSERT_EQ(before.size() + 2, after.size());
  EXPECT_EQ(u8"8,按商品查询入库单,01000000000000000,11110100100000100", after[2]);
  EXPECT_EQ(u8"9,大额出库单查询,00000000000000000,10000000000000000", after[4]);
  EXPECT_EQ(u8"9,按商品查询入库单,00000000000000000,10000000000000000", after[before.size()]);
  EXPECT_EQ(u8"9,大额出库单查询2,00000000000000000,01000000000000000", after[before.size() + 1]);
}

// A name that cannot be saved (the saved queries' table is gone) is still the
// name of the run, which titles its report.
TEST_F(QueryRun, ANameThatCannotBeSavedIsKept) {
  ASSERT_EQ(0, table_delete(table_name(kSavedQuery)));
  keys(std::vector<uint16_t>{kKeyEsc, kKeyEnter, kKeyEsc} + gb_keys("大额出库单查询") +
       std::vector<uint16_t>{kKeyEnter, kKeyEnter, kKeyEsc});
  Query q(kStockOut);
  EXPECT_EQ(0, q.run_universal());
  EXPECT_TRUE(error_shown("120"));
  EXPECT_STREQ("大额出库单查询", q.name);
}

TEST_F(QueryRun, TheConditionalQueryRunsTheSavedSetWithNewValues) {
  // 大额出库单查询: the condition 出库金额, shown 出库单号, 品名, 出库数量, 出库日期, 出库金额, 购货单位, 付款方式.
  EXPECT_EQ(0, saved(kStockOut, "大额出库单查询", text(">=1000") + std::vector<uint16_t>{kKeyEnter, kKeyF5, kKeyEsc}));
  ASSERT_EQ(1u, g_results.size());
  EXPECT_EQ((std::vector<std::string>{"出库单号", "品名", "出库数量", "出库日期", "出库金额", "购货单位", "付款方式"}),
            g_results[0].labels);
  ASSERT_FALSE(g_results[0].rows.empty());
  for (const auto& row : g_results[0].rows) EXPECT_GE(std::stod(row[4]), 1000);
  EXPECT_FALSE(tmptable_exists());
}

TEST_F(QueryRun, AMissingSavedSetShowsError150) {
  EXPECT_EQ(1, saved(kStockOut, "没有这个查询", {kKeyEnter}));
  EXPECT_TRUE(error_shown("150"));
  EXPECT_TRUE(g_results.empty());
}

TEST_F(QueryRun, LoadedCountsTakeOnlyTheTableOwnFlags) {
  // A flag string longer than the table, with stray characters past its end.
  TableHandle t;
  RecordHandle r;
  ASSERT_EQ(0, table_open(table_name(kSavedQuery), &t, 0, 0));
  ASSERT_EQ(0, recbuf_open(t, &r));
  put_short(r, 1, kShortage);
  put_alpha(r, 2, "LONG");
  put_alpha(r, 3, "1000000001x1111111");
  put_alpha(r, 4, "1100000001x1111111");
  ASSERT_EQ(0, record_append(t, r));
  table_close(t);
  Query q(kShortage);
  ASSERT_EQ(0, q.schema_open_full());
  ASSERT_EQ(0, load_saved_flags(q, "LONG", kSavedQuery));
  EXPECT_EQ(10, q.field_count);
  EXPECT_EQ(2, q.condition_count);
  EXPECT_EQ(3, q.display_count);
  EXPECT_STREQ("LONG", q.name);
  ASSERT_EQ(0, q.create_conditions());
  EXPECT_NE(nullptr, q.condition(1));
  EXPECT_EQ(nullptr, q.condition(2));
}

TEST_F(QueryRun, EveryDemoSavedSetFitsItsTable) {
  for (TableId store : {kSavedQuery, kSavedQueryConditions}) {
    TableHandle t;
    RecordHandle r;
    ASSERT_EQ(0, table_open(table_name(store), &t, 0, 0));
    ASSERT_EQ(0, recbuf_open(t, &r));
    for (short rc = record_first(t); rc == 0; rc = record_next(t)) {
      ASSERT_EQ(0, record_get(t, r));
      short id = 0;
      char name[40] = {}, conditions[40] = {}, shown[40] = {};
      get_short(r, 1, &id);
      get_alpha(r, 2, sizeof name, name);
      get_alpha(r, 3, sizeof conditions, conditions);
      get_alpha(r, 4, sizeof shown, shown);
      SCOPED_TRACE(utf8(name));
      Query q(id);
      ASSERT_EQ(0, q.schema_open_full());
      EXPECT_EQ(static_cast<size_t>(q.field_count), std::strlen(conditions));
      EXPECT_EQ(static_cast<size_t>(q.field_count), std::strlen(shown));
      EXPECT_EQ(std::strspn(conditions, "01"), std::strlen(conditions));
      EXPECT_EQ(std::strspn(shown, "01"), std::strlen(shown));
    }
    table_close(t);
  }
}

}  // namespace
