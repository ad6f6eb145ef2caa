// The year-end demonstration from start to end: headless on a fresh installation
// built with --tour yearend, with its query results written as CSV; then the
// deletions and the reorganisations in the tables. A second run stops the same
// tour before its yearly reorganisation, to see what the quarterly one did.
// The statistics of the stock-in notes, the stock, the shortages and the
// losses come between.
#include <cstdlib>
#include <fstream>
#include <set>

#include "tests/e2e/stock_support.h"

namespace {

std::vector<std::string> lines(const std::string& path) { return results_csv_lines(path); }

// The first cells of a result file's rows, its header left out.
std::vector<std::string> first_cells(const std::string& path) {
  std::vector<std::string> out;
  std::vector<std::string> all = lines(path);
  for (size_t i = 1; i < all.size(); ++i) out.push_back(all[i].substr(0, all[i].find(',')));
  return out;
}

// The number in column `column` of the result row whose first cell is `first`;
// 0 when no such row is there (a group with nothing in it is listed with 0 too).
double cell(const std::string& path, const std::string& first, size_t column) {
  for (const std::string& line : lines(path)) {
    if (line.compare(0, first.size() + 1, first + ",") != 0) continue;
    size_t at = 0;
    for (size_t c = 0; c < column && at != std::string::npos; ++c) at = line.find(',', at + 1);
    return at == std::string::npos ? -1 : std::strtod(line.c_str() + at + 1, nullptr);
  }
  return 0;
}

std::vector<std::string> keys_of(const std::vector<Row>& rows) {
  std::vector<std::string> out;
  for (const Row& r : rows) out.push_back(r.at("#key"));
  return out;
}

std::vector<Row> without(std::vector<Row> rows, const std::string& key) {
  std::vector<Row> out;
  for (Row& r : rows)
    if (r.at("#key") != key) out.push_back(std::move(r));
  return out;
}

class YearEndTour : public StockRun {
 protected:
  void SetUp() override { install_tour("yearend"); }
};

TEST_F(YearEndTour, RunsToTheLeaveItemWithTheDeletionsStatisticsAndYearlyReorganisation) {
  EXPECT_LE(read_file_bytes(install_ + "/STOREDOC.TUR").size(), 2047u);
  const std::vector<Row> in_notes = rows("INCOSTOR"), out_notes = rows("OUPTSTOR"), losses = rows("LOSTSTOR");
  const std::vector<Row> store = rows("STORE");
  const std::string shots = dir_.file("shots"), results = dir_.file("results");
  ASSERT_EQ(0, run_command("mkdir -p " + shots));
  ASSERT_EQ(0, run_program("--screenshots " + shots + " --results " + results));

  // The saved query of the stock-in notes by goods: the four notes of SP0002.
  std::vector<std::string> ham, large, cold;
  for (const Row& n : in_notes) {
    if (n.at("GOODSNO") == "SP0002") ham.push_back(n.at("#key"));
    if (std::strtod(n.at("INSUM").c_str(), nullptr) > 1000) large.push_back(n.at("#key"));
  }
  ASSERT_EQ(4u, ham.size());
  EXPECT_EQ(ham, first_cells(results + "/query-0000.csv"));
  // The universal query: every note of more than 1000 yuan, with its number and name.
  ASSERT_EQ(13u, large.size());
  EXPECT_EQ(u8"入库单号,品名,入库金额", lines(results + "/query-0001.csv").at(0));
  EXPECT_EQ(large, first_cells(results + "/query-0001.csv"));
  // The saved query of the stock by place: the nine goods of the cold store.
  for (const Row& g : store)
    if (g.at("STOREPLC").find(u8"冷库") != std::string::npos) cold.push_back(g.at("#key"));
  ASSERT_EQ(9u, cold.size());
  EXPECT_EQ(cold, first_cells(results + "/query-0002.csv"));
  // Shortages from 10 December (JD0011's of the 9th left out), before the deletion ...
  EXPECT_EQ((std::vector<std::string>{"JD0007", "JD0009", "SP0008"}), first_cells(results + "/query-0003.csv"));
  // ... and all shortages after it: the microwave's 32 are gone.
  EXPECT_EQ(u8"商品编号,品名,缺货数量", lines(results + "/query-0004.csv").at(0));
  EXPECT_EQ((std::vector<std::string>{"JD0007", "JD0011", "SP0008"}), first_cells(results + "/query-0004.csv"));
  // The losses of the kind 破损, then every loss but the deleted one.
  EXPECT_EQ((std::vector<std::string>{"SS260002", "SS260006", "SS260007", "SS260009"}),
            first_cells(results + "/query-0005.csv"));
  EXPECT_EQ(keys_of(without(losses, "SS260011")), first_cells(results + "/query-0006.csv"));

  // The stock-in notes by the months of 2026, by their stock-in date.
  double january = 0, december = 0, all_in = 0;
  for (const Row& n : in_notes) {
    const double sum = number(n, "INSUM");
    all_in += sum;
    if (n.at("INDATE").compare(0, 7, "2026-01") == 0) january += sum;
    if (n.at("INDATE").compare(0, 7, "2026-12") == 0) december += sum;
  }
  EXPECT_EQ(1240 + 596 + 406, january);
  EXPECT_EQ(1512 + 1248 + 1040 + 5760, december);
  EXPECT_EQ(u8"入库日期,入库金额,所占比例", lines(results + "/statistics-0000.csv").at(0));
  EXPECT_EQ(january, cell(results + "/statistics-0000.csv", u8"第1月份", 1));
  EXPECT_EQ(december, cell(results + "/statistics-0000.csv", u8"第12月份", 1));
  EXPECT_NEAR(all_in, cell(results + "/statistics-0000.csv", u8"总    计", 1), 1e-6);
  // The statistics after the deletions. The stock by place: the microwaves'
  // 8 back in 佛山 at 348 yuan, in the totals too.
  double foshan = 8, foshan_sum = 8 * 348, stock_total = 8, stock_sum = 8 * 348;
  for (const Row& g : store) {
    stock_total += number(g, "STOCKNUM");
    stock_sum += number(g, "STOCKSUM");
    if (g.at("GOODAREA") == u8"佛山") {
      foshan += number(g, "STOCKNUM");
      foshan_sum += number(g, "STOCKSUM");
    }
  }
  EXPECT_EQ(54, foshan);
  EXPECT_EQ(u8"产地,实际库存,库存金额,所占比例", lines(results + "/statistics-0001.csv").at(0));
  EXPECT_EQ(foshan, cell(results + "/statistics-0001.csv", u8"佛山", 1));
  EXPECT_EQ(foshan_sum, cell(results + "/statistics-0001.csv", u8"佛山", 2));
  EXPECT_EQ(stock_total, cell(results + "/statistics-0001.csv", u8"总    计", 1));
  EXPECT_NEAR(stock_sum, cell(results + "/statistics-0001.csv", u8"总    计", 2), 1e-6);
  // The shortages by place, saved and run again by name: 杭州 8, 宁波 7, 上海 26, no 佛山.
  const std::string shortages = results + "/statistics-0002.csv";
  EXPECT_EQ(0, cell(shortages, u8"佛山", 1));
  EXPECT_EQ(8, cell(shortages, u8"杭州", 1));
  EXPECT_EQ(7, cell(shortages, u8"宁波", 1));
  EXPECT_EQ(26, cell(shortages, u8"上海", 1));
  EXPECT_EQ(41, cell(shortages, u8"总    计", 1));
  EXPECT_EQ(8 * 228 + 7 * 238 + 26 * 46, cell(shortages, u8"总    计", 2));
  EXPECT_EQ(lines(shortages), lines(results + "/statistics-0003.csv"));
  // The losses by kind: SS260011's 120 yuan of 霉变 no longer counted.
  double lost = -120;
  for (const Row& l : losses) lost += number(l, "LOSTSUM");
  EXPECT_EQ(58.5, cell(results + "/statistics-0004.csv", u8"霉变", 1));
  EXPECT_NEAR(lost, cell(results + "/statistics-0004.csv", u8"总    计", 1), 1e-6);
  EXPECT_NEAR(692.3, lost, 1e-6);

  // Each deletion removed its one record.
  EXPECT_EQ(without(out_notes, "CK260046"), rows("OUPTSTOR"));
  EXPECT_EQ(without(losses, "SS260011"), rows("LOSTSTOR"));
  EXPECT_EQ(in_notes, rows("INCOSTOR"));
  // The stock-out of 8 of 40 microwaves taken back: stock 0 + 8, the shortage of 32 deleted.
  EXPECT_TRUE(find("LACKGOOD", "JD0009").empty());
  EXPECT_EQ(3u, rows("LACKGOOD").size());
  EXPECT_EQ(8, number(find("STORE", "JD0009"), "STOCKNUM"));
  // The yearly run: every period opens with the stock, with no movement yet; of
  // the four goods without stock the last (SP0008) was deleted, the others kept.
  const std::vector<Row> after = rows("STORE");
  EXPECT_EQ(store.size() - 1, after.size());
  EXPECT_TRUE(find("STORE", "SP0008").empty());
  for (const char* kept : {"JD0007", "JD0011", "SP0007"}) EXPECT_EQ(0, number(find("STORE", kept), "STOCKNUM")) << kept;
  for (const Row& g : after) {
    const double stock = number(g, "STOCKNUM");
    for (const char* start : {"YEARBEG", "QUARBEG", "MONTHBEG"}) EXPECT_EQ(stock, number(g, start)) << g.at("#key");
    for (const char* moved : {"YEARIN", "YEAROUT", "QUARIN", "QUAROUT", "MONTHIN", "MONTHOUT"})
      EXPECT_EQ(0, number(g, moved)) << g.at("#key") << " " << moved;
  }
  Row ham_stock = find("STORE", "SP0002");
  EXPECT_EQ(108, number(ham_stock, "YEARBEG"));  // was 27
  EXPECT_EQ(0, check_ledger()) << ledger_listing();

  EXPECT_GT(files_ending(shots, ".png"), 100);
}

TEST_F(YearEndTour, TheQuarterlyRunKeepsTheYearAndItsZeroStockGoods) {
  std::vector<uint8_t> bytes = read_file_bytes(source_path("data/tours/yearend.txt"));
  std::string source(bytes.begin(), bytes.end());
  const size_t yearly = source.find(u8"caption 库存每年整理");
  ASSERT_NE(std::string::npos, yearly);
  const std::vector<Row> store = rows("STORE");
  ASSERT_EQ(0, run_keys(source.substr(0, yearly) + "keys '7' '4'\n"));
  // Every goods asked about was kept ('N').
  EXPECT_EQ(store.size(), rows("STORE").size());
  EXPECT_EQ(0, number(find("STORE", "SP0008"), "STOCKNUM"));
  // The microwave: 8 back in stock; the year keeps its opening 8, its 2 in and
  // the 2 out of July (10 less the 8 taken back); the quarter and the month open with 8.
  Row microwave = find("STORE", "JD0009");
  EXPECT_EQ(8, number(microwave, "STOCKNUM"));
  EXPECT_EQ(8, number(microwave, "YEARBEG"));
  EXPECT_EQ(2, number(microwave, "YEARIN"));
  EXPECT_EQ(2, number(microwave, "YEAROUT"));
  for (const char* field : {"QUARBEG", "MONTHBEG"}) EXPECT_EQ(8, number(microwave, field)) << field;
  for (const char* field : {"QUARIN", "QUAROUT", "MONTHIN", "MONTHOUT"})
    EXPECT_EQ(0, number(microwave, field)) << field;
  // The ham: the year untouched (27 + 106 - 25), the quarter opens with the 108 in stock.
  Row ham = find("STORE", "SP0002");
  EXPECT_EQ(27, number(ham, "YEARBEG"));
  EXPECT_EQ(106, number(ham, "YEARIN"));
  EXPECT_EQ(25, number(ham, "YEAROUT"));
  EXPECT_EQ(108, number(ham, "QUARBEG"));
  EXPECT_EQ(0, number(ham, "QUARIN"));
  EXPECT_EQ(0, number(ham, "QUAROUT"));
  // The year's totals still follow from the notes.
  EXPECT_EQ(0, check_ledger()) << ledger_listing();
}

}  // namespace
