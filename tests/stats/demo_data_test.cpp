// The statistics of the demonstration's notes against what SQLite computes from
// the same table files: the sums of every row and the totals agree.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "stats/compute.h"
#include "stats/number_text.h"
#include "stats/row_sums.h"
#include "tables/table_directory.h"
#include "tables/table_schema.h"
#include "tests/support/fixture.h"
#include "tools/install/install_tables.h"

namespace {

using Sums = std::map<std::string, std::vector<std::string>>;  // row label -> its sums as texts

// Both sides of each comparison pass through format_sum, so sums are compared as printed. A tiny
// difference from adding the same doubles in another order fails only if it moves a printed digit.
std::string sum_text(double v) {
  char text[kNumberTextSize];
  format_sum(v, text, sizeof text);
  return text;
}

// Each test calls select_all() first, completes the setup it returns, computes into result_ and
// compares ours() with sqlite(). Both give a map from row label to sum texts, so the order of the
// rows is not checked.
class DemoStatistics : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    reset_table_directory();
    ASSERT_EQ(0, engine_init());
    std::string error;
    ASSERT_TRUE(install_tables(source_path("data/tables"), dir_.path(), "Pw1-demo", "Pw2-demo9", &error)) << error;
    load_configuration();
  }
  void TearDown() override {
    // Dropping the schema closes its table, which has to happen while the engine is still running.
    schema_.reset();
    engine_exit();
    reset_table_directory();
    ScreenTest::TearDown();
  }
  // All notes of a table selected, as a statistics without conditions has them.
  StatisticsSetup select_all(TableId table) {
    // TMPTABLE holds the selected records, here a full copy of the table; the schema is opened on
    // the table itself.
    EXPECT_EQ(0, table_copy(table_name(table), table_name(kTmpTable)));
    schema_ = std::make_unique<TableSchema>(table);
    EXPECT_EQ(0, schema_->schema_open_full());
    StatisticsSetup s;
    // The setup only borrows the schema. The pointer is good until the next select_all() or
    // TearDown() replaces it.
    s.schema = schema_.get();
    return s;
  }
  // Looks in the schema that select_all() opened, so that call comes first. Field numbers count
  // from 1: the entry at index 0 is field 1. An unknown name fails the test and gives -1.
  int16_t field(const char* name) const {
    for (int i = 0; i < schema_->field_count; ++i)
      if (std::string(schema_->fields[i].name) == name) return static_cast<int16_t>(i + 1);
    ADD_FAILURE() << name;
    return -1;
  }
  static DateValue day(int y, int m, int d) {
    DateValue v = 0;
    // date_encode takes month, day, year, while day() is called with year, month, day.
    EXPECT_EQ(0, date_encode(static_cast<short>(m), static_cast<short>(d), static_cast<short>(y), &v));
    return v;
  }
  // The rows of the result (sums of both fields, then the comparison's), and the totals.
  Sums ours(const StatisticsSetup& s, std::vector<std::string>* totals) {
    Sums out;
    for (int i = 0; i < result_.row_count; ++i) {
      // Two result rows with the same label would be joined into one longer vector, which then
      // differs from SQLite's row instead of hiding the duplicate.
      std::vector<std::string>& row = out[result_.row_labels[i]];
      for (int j = 0; j < s.counted(); ++j) row.push_back(sum_text(result_.sums[j][i]));
      if (s.comparison())
        for (int j = 0; j < s.counted(); ++j) row.push_back(sum_text(result_.comparison_sums[j][i]));
    }
    // The totals are appended, so the caller passes an empty vector. Their order is that of a row:
    // with two fields and a comparison, field 1, field 2, then both again for the comparison.
    for (int j = 0; j < s.counted(); ++j) totals->push_back(sum_text(result_.totals[j]));
    if (s.comparison())
      for (int j = 0; j < s.counted(); ++j) totals->push_back(sum_text(result_.comparison_totals[j]));
    return out;
  }
  // Runs a query on a table's file with other tables attached by name; each row's
  // first column is its label, the others are sums. Rows of zeros only are left
  // out unless keep_zero_rows.
  static Sums sqlite(TableId table, const std::map<std::string, TableId>& attached, const std::string& sql,
                     const std::vector<int64_t>& binds, bool keep_zero_rows) {
    Sums out;
    sqlite3* db = nullptr;
    EXPECT_EQ(SQLITE_OK,
              sqlite3_open_v2((std::string(table_name(table)) + ".DB").c_str(), &db, SQLITE_OPEN_READONLY, nullptr));
    for (const auto& [as, id] : attached) {
      std::string attach = "ATTACH '" + std::string(table_name(id)) + ".DB' AS " + as;
      EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr)) << sqlite3_errmsg(db);
    }
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr)) << sqlite3_errmsg(db);
    // SQLite numbers parameters from 1, so binds[0] becomes ?1.
    for (size_t i = 0; i < binds.size(); ++i) sqlite3_bind_int64(st, static_cast<int>(i + 1), binds[i]);
    // When the statement could not be prepared st is null: the failure is already recorded and the
    // result stays empty.
    while (st && sqlite3_step(st) == SQLITE_ROW) {
      // The label is taken as its stored bytes and length, without text conversion, to match the
      // engine's labels. NULL or an empty value comes back as a null pointer and becomes an empty
      // label.
      const char* text = static_cast<const char*>(sqlite3_column_blob(st, 0));
      std::string label = text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(st, 0))) : "";
      std::vector<std::string> sums;
      bool any = false;
      for (int c = 1; c < sqlite3_column_count(st); ++c) {
        double v = sqlite3_column_double(st, c);
        any = any || v != 0;
        sums.push_back(sum_text(v));
      }
      if (any || keep_zero_rows) out[label] = sums;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
  }
  std::unique_ptr<TableSchema> schema_;
  StatisticsResult result_;
};

// The sums of two fields in two periods, for SQL: ?1..?2 the period, ?3..?4 the comparison.
std::string period_sums(const char* date, const char* a, const char* b) {
  // Each column starts with a comma so that it can follow the label, as in ", TOTAL(CASE WHEN
  // OUTDATE >= ?1 AND OUTDATE < ?2 THEN OUTNUM END)". TOTAL gives 0 where SUM would give NULL when
  // no row falls in the period.
  std::string out;
  // Periods outside, fields inside: this gives the column order in which ours() builds a row.
  for (const char* range : {">= ?1 AND %s < ?2", ">= ?3 AND %s < ?4"})
    for (const char* f : {a, b}) {
      char when[64];
      std::snprintf(when, sizeof when, range, date);
      out += std::string(", TOTAL(CASE WHEN ") + date + " " + when + " THEN " + f + " END)";
    }
  return out;
}

TEST_F(DemoStatistics, StockOutByGoodsAMonthBesideTheMonthBefore) {
  StatisticsSetup s = select_all(kStockOut);
  s.grouping_field = field("GOODSNO");  // the goods' own numbers, in the goods table's order
  s.counted_fields[0] = field("OUTNUM");
  s.counted_fields[1] = field("OUTSUM");
  // One field beyond the first is counted, so OUTSUM is summed as well as OUTNUM.
  s.extra_count = 1;
  s.time_field = field("OUTDATE");
  s.time_basis = s.comparison_basis = 3;
  s.periods[0] = {day(2026, 12, 1), day(2027, 1, 1)};
  // Ends are exclusive, so 1 December belongs to the statistics period and not to the comparison.
  s.comparison_periods[0] = {day(2026, 11, 1), day(2026, 12, 1)};
  ASSERT_EQ(0, compute_statistics(s, &result_));
  std::vector<std::string> totals;
  Sums got = ours(s, &totals);
  const std::vector<int64_t> binds = {s.periods[0].start, s.periods[0].end, s.comparison_periods[0].start,
                                      s.comparison_periods[0].end};
  std::string sums = period_sums("OUTDATE", "OUTNUM", "OUTSUM");
  // Rows come from the goods table, so notes whose number is missing there are left out of the
  // expected rows and totals alike.
  std::string goods = " FROM data WHERE GOODSNO IN (SELECT GOODSNO FROM goods.data)";
  // Keeps the comparison below from passing on two empty or nearly empty results.
  EXPECT_LT(3u, got.size());
  EXPECT_EQ(sqlite(kStockOut, {{"goods", kGoods}}, "SELECT GOODSNO" + sums + goods + " GROUP BY GOODSNO", binds, false),
            got);
  EXPECT_EQ(sqlite(kStockOut, {{"goods", kGoods}}, "SELECT 'all'" + sums + goods, binds, true)["all"], totals);
}

TEST_F(DemoStatistics, StockInByTheQuartersOfAYear) {
  StatisticsSetup s = select_all(kStockIn);
  // Grouped by the date itself, the rows are the four periods, and no separate time field is set.
  s.grouping_field = field("INDATE");
  s.counted_fields[0] = field("INNUM");
  s.counted_fields[1] = field("INSUM");
  s.extra_count = 1;
  s.period_count = 4;
  s.time_basis = 4;
  ASSERT_EQ(0, build_year_periods(2026, 4, s.periods, s.period_labels));
  ASSERT_EQ(0, compute_statistics(s, &result_));
  std::vector<std::string> totals;
  Sums got = ours(s, &totals);
  ASSERT_EQ(4u, got.size());
  for (int q = 0; q < 4; ++q) {
    // With ?3 and ?4 both 0 the comparison range holds no date; its two columns come out as 0 and
    // are cut off below.
    const std::vector<int64_t> binds = {s.periods[q].start, s.periods[q].end, 0, 0};
    Sums quarter = sqlite(kStockIn, {}, "SELECT 'q'" + period_sums("INDATE", "INNUM", "INSUM") + " FROM data", binds,
                          true);
    quarter["q"].resize(2);  // the statistics period only
    EXPECT_EQ(quarter["q"], got[s.period_labels[q]]) << q;
  }
  // From the start of the first quarter to the end of the last, which is what the totals must
  // cover.
  const std::vector<int64_t> year = {s.periods[0].start, s.periods[3].end, 0, 0};
  Sums all = sqlite(kStockIn, {}, "SELECT 'all'" + period_sums("INDATE", "INNUM", "INSUM") + " FROM data", year, true);
  all["all"].resize(2);
  EXPECT_EQ(all["all"], totals);
}

TEST_F(DemoStatistics, StockOutByPaymentWayListsEveryCode) {
  StatisticsSetup s = select_all(kStockOut);
  s.grouping_field = field("PAYWAY");
  s.counted_fields[0] = field("OUTSUM");
  s.time_field = field("OUTDATE");
  s.time_basis = 6;
  s.periods[0] = {day(2026, 1, 1), day(2027, 1, 1)};
  ASSERT_EQ(0, compute_statistics(s, &result_));
  std::vector<std::string> totals;
  Sums got = ours(s, &totals);
  const std::vector<int64_t> binds = {s.periods[0].start, s.periods[0].end};
  // The left join keeps a code that no note uses: its joined date is NULL, so TOTAL gives 0, and
  // keep_zero_rows leaves the row in. The unqualified data is the stock-out file, since SQLite
  // looks in the main database before attached ones.
  Sums expected = sqlite(kStockOut, {{"codes", 24}},
                         "SELECT c.PAYWAY, TOTAL(CASE WHEN o.OUTDATE >= ?1 AND o.OUTDATE < ?2 THEN o.OUTSUM END)"
                         " FROM codes.data c LEFT JOIN data o ON o.PAYWAY = c.PAYWAY GROUP BY c.PAYWAY",
                         binds, true);
  EXPECT_LT(3u, expected.size());
  EXPECT_EQ(expected, got);
}

}  // namespace
