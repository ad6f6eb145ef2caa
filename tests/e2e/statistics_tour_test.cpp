// The statistics demonstration from start to end: headless on a fresh
// installation built with --tour statistics, its result tables kept as CSV; the
// sums of every statistics against what SQLite computes from the same notes,
// and the saved statistics in STACOND and SSEACOND.
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/e2e/stock_support.h"

namespace {

using Table = std::vector<std::vector<std::string>>;

Table csv_cells(const std::string& path) {
  Table out;
  for (const std::string& line : results_csv_lines(path)) {
    std::vector<std::string> cells;
    std::stringstream s(line);
    for (std::string cell; std::getline(s, cell, ',');) cells.push_back(cell);
    out.push_back(cells);
  }
  return out;
}

// label -> sums, from SQL whose first column is the label; the dates of the
// notes are day numbers (1 is 1 January of year 1), so the SQL asks for
// day('YYYY-MM-DD').
std::map<std::string, std::vector<double>> sqlite_sums(const std::string& db_path, std::string sql) {
  std::map<std::string, std::vector<double>> out;
  for (size_t at = 0; (at = sql.find("day('", at)) != std::string::npos;) {
    const std::string date = sql.substr(at + 5, 10);
    const std::string number = "(CAST(julianday('" + date + "') - julianday('0001-01-01') AS INTEGER) + 1)";
    sql.replace(at, 17, number);
    at += number.size();
  }
  sqlite3* db = nullptr;
  EXPECT_EQ(SQLITE_OK, sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr));
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr)) << sqlite3_errmsg(db) << "\n" << sql;
  while (st && sqlite3_step(st) == SQLITE_ROW) {
    const char* text = static_cast<const char*>(sqlite3_column_blob(st, 0));
    std::string label = text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(st, 0))) : "";
    std::vector<double> sums;
    for (int c = 1; c < sqlite3_column_count(st); ++c) sums.push_back(sqlite3_column_double(st, c));
    out[label] = sums;
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

double cell_number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

class StatisticsTour : public StockRun {
 protected:
  void SetUp() override {
    install_tour("statistics");
    std::vector<uint8_t> script = read_file_bytes(install_ + "/STOREDOC.TUR");
    EXPECT_LE(script.size(), 2047u);
    results_ = dir_.file("results");
    ASSERT_EQ(0, run_command(bin_path("storedoc") + " --dir " + install_ +
                             " --headless --virtual-clock --date 2026-12-24 --stop-after-script --results " + results_ +
                             " 2>/dev/null"));
  }
  // The rows of a comparison statistics of the stock-out notes by goods: the
  // quantity and the asked quantity in [from, to) and in [cfrom, cto).
  std::map<std::string, std::vector<double>> stock_out_by_goods(const char* from, const char* to, const char* cfrom,
                                                                const char* cto) {
    std::string sums;
    for (auto [a, b] : {std::pair{from, to}, std::pair{cfrom, cto}})
      for (const char* f : {"OUTNUM", "ASKNUM"})
        sums += std::string(", TOTAL(CASE WHEN OUTDATE >= day('") + a + "') AND OUTDATE < day('" + b + "') THEN " + f +
                " END)";
    auto all = sqlite_sums(table_path("OUPTSTOR.DB"), "SELECT GOODSNO" + sums + " FROM data GROUP BY GOODSNO");
    std::map<std::string, std::vector<double>> rows;
    for (auto& [goods, v] : all)
      if (v[0] > 0 || v[2] > 0) rows[goods] = v;
    return rows;
  }
  // Every row of the result (all but the totals row) holds the expected sums
  // in the sum columns, every expected row is there, and the totals add up: a
  // period's totals over the goods whose quantity there is above 0.
  static void expect_rows(const Table& result, const std::map<std::string, std::vector<double>>& expected,
                          const std::vector<size_t>& columns) {
    ASSERT_GE(result.size(), 2u);
    EXPECT_EQ(expected.size() + 2, result.size());
    std::vector<double> totals(columns.size(), 0);
    for (size_t r = 1; r + 1 < result.size(); ++r) {
      const auto& row = result[r];
      auto it = expected.find(row[0]);
      ASSERT_NE(expected.end(), it) << row[0];
      for (size_t c = 0; c < columns.size(); ++c) {
        EXPECT_NEAR(it->second[c], cell_number(row[columns[c]]), 0.005) << row[0] << " column " << columns[c];
        if (it->second[c < 2 ? 0 : 2] > 0) totals[c] += it->second[c];
      }
    }
    EXPECT_EQ(u8"总    计", result.back()[0]);
    for (size_t c = 0; c < columns.size(); ++c) EXPECT_NEAR(totals[c], cell_number(result.back()[columns[c]]), 0.005);
  }
  std::string results_;
};

TEST_F(StatisticsTour, EverySumAgreesWithSqliteAndTheStatisticsIsSaved) {
  EXPECT_EQ(3, files_starting(results_, "statistics-"));
  EXPECT_EQ(4, files_starting(results_, "chart-"));
  // By goods, the quantity and the asked quantity, March beside February.
  const Table march = csv_cells(results_ + "/statistics-0000.csv");
  ASSERT_FALSE(march.empty());
  ASSERT_EQ(11u, march[0].size());
  // Each period's columns name their period.
  EXPECT_EQ(u8"商品编号", march[0][0]);
  EXPECT_EQ(u8"出库数量 2026.03.01-2026.03.31", march[0][1]);
  EXPECT_EQ(u8"要货数量 2026.03.01-2026.03.31", march[0][2]);
  EXPECT_EQ(u8"出库数量 2026.02.01-2026.02.28", march[0][4]);
  EXPECT_EQ(u8"要货数量 2026.02.01-2026.02.28", march[0][5]);
  // The shares of both periods, and the change of each counted field.
  EXPECT_EQ(u8"所占比例 2026.03.01-2026.03.31", march[0][3]);
  EXPECT_EQ(u8"所占比例 2026.02.01-2026.02.28", march[0][6]);
  EXPECT_EQ((std::vector<std::string>{u8"增减数量 出库数量", u8"增减比例 出库数量", u8"增减数量 要货数量",
                                      u8"增减比例 要货数量"}),
            std::vector<std::string>(march[0].begin() + 7, march[0].end()));
  expect_rows(march, stock_out_by_goods("2026-03-01", "2026-04-01", "2026-02-01", "2026-03-01"), {1, 2, 4, 5});
  // The same statistics by its name, April beside March.
  const Table april = csv_cells(results_ + "/statistics-0001.csv");
  ASSERT_FALSE(april.empty());
  EXPECT_EQ(u8"出库数量 2026.04.01-2026.04.30", april[0][1]);
  EXPECT_EQ(u8"出库数量 2026.03.01-2026.03.31", april[0][4]);
  EXPECT_EQ(u8"所占比例 2026.03.01-2026.03.31", april[0][6]);
  expect_rows(april, stock_out_by_goods("2026-04-01", "2026-05-01", "2026-03-01", "2026-04-01"), {1, 2, 4, 5});
  // The stock-in amounts by the quarters of 2026.
  const Table quarters = csv_cells(results_ + "/statistics-0002.csv");
  ASSERT_EQ(6u, quarters.size());
  EXPECT_EQ((std::vector<std::string>{u8"入库日期", u8"入库金额", u8"所占比例"}), quarters[0]);
  const char* bounds[5] = {"2026-01-01", "2026-04-01", "2026-07-01", "2026-10-01", "2027-01-01"};
  double year = 0;
  for (int q = 0; q < 4; ++q) {
    auto sums = sqlite_sums(table_path("INCOSTOR.DB"), std::string("SELECT 'q', TOTAL(CASE WHEN INDATE >= day('") +
                                                           bounds[q] + "') AND INDATE < day('" + bounds[q + 1] +
                                                           "') THEN INSUM END) FROM data");
    EXPECT_EQ(u8"第" + std::to_string(q + 1) + u8"季度", quarters[q + 1][0]);
    EXPECT_NEAR(sums["q"][0], cell_number(quarters[q + 1][1]), 0.005) << q;
    year += sums["q"][0];
  }
  EXPECT_GT(year, 0);
  EXPECT_NEAR(year, cell_number(quarters[5][1]), 0.005);
  // Saved: the parameters in STACOND, the conditions (none, every field shown) in SSEACOND.
  Row stored, conditions;
  int named = 0;
  for (const Row& r : rows("STACOND", "SYSTEM"))
    if (r.at("CONDNAME") == u8"出库月度对比") stored = r, ++named;
  EXPECT_EQ(1, named);
  for (const Row& r : rows("SSEACOND", "SYSTEM"))
    if (r.at("CONDNAME") == u8"出库月度对比") conditions = r;
  EXPECT_EQ("9", stored["TABLEID"]);
  EXPECT_EQ("CDD", stored["GROUPPARA"]);   // GOODSNO, by month, compared by month
  EXPECT_EQ("BGHL", stored["COUNTPARA"]);  // two fields: OUTNUM and ASKNUM, eleven columns
  EXPECT_EQ("JCA", stored["TIMEPARA"]);    // OUTDATE, two date fields, no year periods
  EXPECT_EQ("9", conditions["TABLEID"]);
  EXPECT_EQ("00000000000000000", conditions["CONDFLAG"]);
  EXPECT_EQ("11111111111111111", conditions["SHOWFLAG"]);
  // Nothing is left behind.
  EXPECT_TRUE(read_file_bytes(install_ + "/RLTTABLE.DB").empty());
  EXPECT_TRUE(read_file_bytes(install_ + "/TMPTABLE.DB").empty());
  EXPECT_GT(read_file_bytes(install_ + "/PRINTER.PRN").size(), 500u);
}

}  // namespace
