// The query demonstration from start to end: headless on a fresh installation
// built with --tour query, with its results written as CSV, then the saved
// queries, the printout and the recording.

#include <fstream>

#include "tests/e2e/stock_support.h"

namespace {

std::vector<std::string> lines(const std::string& path) { return results_csv_lines(path); }

class QueryTour : public StockRun {
 protected:
  void SetUp() override { install_tour("query"); }
};

TEST_F(QueryTour, RunsToTheLeaveItemWithEveryResultKept) {
  std::vector<uint8_t> script = read_file_bytes(install_ + "/STOREDOC.TUR");
  EXPECT_LE(script.size(), 2047u);
  const std::string shots = dir_.file("shots"), results = dir_.file("results");
  ASSERT_EQ(0, run_command("mkdir -p " + shots + " " + results));
  // A result an earlier run left there stays; this run's are numbered on after it.
  ASSERT_TRUE(write_file(results + "/query-0000.csv", {'e', 'a', 'r', 'l', 'y', '\n'}));
  ASSERT_EQ(0, run_program("--screenshots " + shots + " --results " + results));
  // The universal query: more than 10, from 1 March, a customer with 百货 or 商场.
  std::vector<std::string> first = lines(results + "/query-0001.csv");
  ASSERT_EQ(19u, first.size());
  EXPECT_EQ(u8"出库单号,品名,出库单价,出库数量,出库日期,出库金额,购货单位,付款方式", first[0]);
  EXPECT_EQ(u8"CK260006,五香豆腐干,4.2,80,2026-03-10,336,绍兴百货大楼,转帐支票", first[1]);
  // The same query by its name: more than 20, from 1 July, 大楼.
  std::vector<std::string> second = lines(results + "/query-0002.csv");
  ASSERT_EQ(5u, second.size());
  EXPECT_EQ(first[0], second[0]);
  for (size_t i = 1; i < second.size(); ++i) EXPECT_NE(std::string::npos, second[i].find(u8"绍兴百货大楼"));
  // The stock without a condition: every goods.
  std::vector<std::string> stock = lines(results + "/query-0003.csv");
  EXPECT_EQ(4, files_ending(results, ".csv"));
  EXPECT_EQ(std::vector<uint8_t>({'e', 'a', 'r', 'l', 'y', '\n'}), read_file_bytes(results + "/query-0000.csv"));
  EXPECT_EQ(rows("STORE").size() + 1, stock.size());
  EXPECT_EQ(u8"商品编号,品名,规格,存放地点", stock[0]);
  // Saved under its name, kept through Del and n.
  Row saved;
  for (const Row& r : rows("SEACOND", "SYSTEM"))
    if (r.at("CONDNAME") == u8"百货商场大单") saved = r;
  EXPECT_EQ("9", saved["TABLEID"]);
  EXPECT_EQ("00000100100100000", saved["CONDFLAG"]);
  EXPECT_EQ("10101100110110000", saved["SHOWFLAG"]);
  // Printed, with its PDF; no result table or report file left behind.
  std::vector<uint8_t> spool = read_file_bytes(install_ + "/PRINTER.PRN");
  EXPECT_GT(spool.size(), 1000u);
  EXPECT_FALSE(read_file_bytes(install_ + "/PRINTER.PDF").empty());
  EXPECT_TRUE(read_file_bytes(install_ + "/TMPTABLE.DB").empty());
  EXPECT_TRUE(read_file_bytes(install_ + "/REPORT_0.FIL").empty());
  EXPECT_GT(files_ending(shots, ".png"), 100);
}

}  // namespace
