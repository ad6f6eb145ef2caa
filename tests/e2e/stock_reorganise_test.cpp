// The periodic reorganisation of the stock and the stock settings, run from the
// menus on a fresh demo installation.
#include "tests/e2e/stock_support.h"

namespace {

const char kStoreHeader[] =
    "GOODSNO,GOODNAME,GOODSPEC,GOODAREA,GOODUNIT,MAKER,PRICE,STOREPLC,MAXNUM,MINNUM,MONSALE,YEARBEG,QUARBEG,"
    "MONTHBEG,YEARIN,YEAROUT,QUARIN,QUAROUT,MONTHIN,MONTHOUT,STOCKNUM,STOCKSUM,CHECKDATE,KEEPER,REMARK\n";
const char kCutter[] = u8"WJ0016,旧名,,,,,1,一号库A架,100,8,3,1,2,3,40,41,30,31,20,21,5,14,2026-11-30,,\n";
const char kLeave[] = "keys '7' '4'\n";
const char* const kPeriodFields[3][3] = {
    {"YEARBEG", "YEARIN", "YEAROUT"}, {"QUARBEG", "QUARIN", "QUAROUT"}, {"MONTHBEG", "MONTHIN", "MONTHOUT"}};

class Reorganise : public StockRun, public ::testing::WithParamInterface<int> {};

// Every goods: the period's opening stock and those of the shorter periods become
// the stock, their movements 0; the longer periods stay as they were.
TEST_P(Reorganise, ResetsItsPeriodAndTheShorterOnes) {
  int period = GetParam();
  import_rows("STORE", std::string(kStoreHeader) + kCutter);
  std::vector<Row> before = rows("STORE");
  // Five goods of the demo stock have none left; all are kept.
  ASSERT_EQ(0, run_keys("keys '3' '3' '" + std::to_string(period + 1) + "' 'N' 'N' 'N' 'N' 'N'\n" + kLeave));
  std::vector<Row> after = rows("STORE");
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(after[i]["#key"]);
    for (int p = 0; p < 3; ++p) {
      bool reset = p >= 2 - period;
      for (int f = 0; f < 3; ++f) {
        double expected = !reset ? number(before[i], kPeriodFields[p][f]) : f == 0 ? number(before[i], "STOCKNUM") : 0;
        EXPECT_EQ(expected, number(after[i], kPeriodFields[p][f])) << kPeriodFields[p][f];
      }
    }
    EXPECT_EQ(number(before[i], "STOCKNUM"), number(after[i], "STOCKNUM"));
  }
  if (period == 2) {
    Row cutter = find("STORE", "WJ0016");
    for (const char* f : {"YEARBEG", "QUARBEG", "MONTHBEG"}) EXPECT_EQ(5, number(cutter, f));
    for (const char* f : {"YEARIN", "YEAROUT", "QUARIN", "QUAROUT", "MONTHIN", "MONTHOUT"})
      EXPECT_EQ(0, number(cutter, f));
  }
}

INSTANTIATE_TEST_SUITE_P(Periods, Reorganise, ::testing::Values(0, 1, 2));

TEST_F(StockRun, ZeroStockIsKeptOnNoAndDeletedOtherwise) {
  // In key order: JD0007, JD0009, JD0011, SP0007, SP0008 have no stock.
  std::vector<Row> before = rows("STORE");
  ASSERT_EQ(0, run_keys("keys '3' '3' '1' 'N' 'Y' Enter Esc 'n'\n" + std::string(kLeave)));
  std::vector<Row> after = rows("STORE");
  EXPECT_EQ(before.size() - 3, after.size());
  EXPECT_FALSE(find("STORE", "JD0007").empty());
  EXPECT_TRUE(find("STORE", "JD0009").empty());
  EXPECT_TRUE(find("STORE", "JD0011").empty());
  EXPECT_TRUE(find("STORE", "SP0007").empty());
  EXPECT_FALSE(find("STORE", "SP0008").empty());
  // No record skipped after a delete: the one that followed each deleted goods is reset too.
  for (const Row& row : after) {
    EXPECT_EQ(number(row, "STOCKNUM"), number(row, "MONTHBEG")) << row.at("#key");
    EXPECT_EQ(0, number(row, "MONTHIN")) << row.at("#key");
  }
}

// Keys of the settings dialogue for one goods: the six lines, then the answer.
std::string settings_keys(const std::string& goods, const std::string& lines) {
  return "keys '3' '1'\ntype " + goods + "\nkeys Enter\n" + lines;
}

TEST_F(StockRun, SettingUpANewGoods) {
  ASSERT_TRUE(find("STORE", "WJ0016").empty());
  // Stock 20; the amount line starts at 2.8 x 20; limits 50 and 5; no sales; the place typed.
  ASSERT_EQ(0, run_keys(settings_keys("WJ0016",
                                      "keys Del '2' '0' Enter Enter Del '5' '0' Enter Del '5' Enter Enter\n"
                                      u8"type 一号库\nkeys Enter 'y'\n") +
                        kLeave));
  Row row = find("STORE", "WJ0016");
  ASSERT_FALSE(row.empty());
  expect_numbers(row, {{"STOCKNUM", 20}, {"STOCKSUM", 56}, {"MAXNUM", 50}, {"MINNUM", 5}, {"MONSALE", 0}});
  EXPECT_EQ(u8"一号库", row["STOREPLC"]);
  EXPECT_EQ(u8"美工刀", row["GOODNAME"]);
  EXPECT_EQ(u8"18mm 大号", row["GOODSPEC"]);
  EXPECT_EQ(2.8, number(row, "PRICE"));
  for (const char* f : {"YEARBEG", "QUARBEG", "MONTHBEG"}) EXPECT_EQ(20, number(row, f)) << f;
  for (const char* f : {"YEARIN", "YEAROUT", "QUARIN", "QUAROUT", "MONTHIN", "MONTHOUT"})
    EXPECT_EQ(0, number(row, f)) << f;
}

TEST_F(StockRun, ExistingGoodsThroughAllLinesIsRewrittenWithTheGoodsData) {
  import_rows("STORE", std::string(kStoreHeader) + kCutter);
  Row before = find("STORE", "WJ0016");
  ASSERT_EQ(0, run_keys(settings_keys("WJ0016", "keys Enter Enter Enter Enter Enter Enter 'y'\n") + kLeave));
  Row after = find("STORE", "WJ0016");
  EXPECT_EQ(u8"美工刀", after["GOODNAME"]);
  EXPECT_EQ(2.8, number(after, "PRICE"));
  for (const char* f : {"GOODNAME", "GOODSPEC", "GOODAREA", "GOODUNIT", "MAKER", "PRICE"}) after[f] = before[f];
  EXPECT_EQ(before, after);
}

TEST_F(StockRun, AnotherPassStartsFromTheStoredValues) {
  import_rows("STORE", std::string(kStoreHeader) + kCutter);
  // First pass: stock 9, then Esc; Enter at the question: the stock line shows 5 again.
  ASSERT_EQ(0, run_keys(settings_keys("WJ0016", "keys Del '9' Enter Esc Enter Enter Esc 'y'\n") + kLeave));
  EXPECT_EQ(5, number(find("STORE", "WJ0016"), "STOCKNUM"));
}

TEST_F(StockRun, EscOnTheThirdLineKeepsTheRestAsStored) {
  import_rows("STORE", std::string(kStoreHeader) + kCutter);
  ASSERT_EQ(0, run_keys(settings_keys("WJ0016", "keys Del '7' Enter Del Del '2' '1' Enter Esc 'y'\n") + kLeave));
  Row row = find("STORE", "WJ0016");
  expect_numbers(row, {{"STOCKNUM", 7}, {"STOCKSUM", 21}, {"MAXNUM", 100}, {"MINNUM", 8}, {"MONSALE", 3}});
  EXPECT_EQ(u8"一号库A架", row["STOREPLC"]);
}

TEST_F(StockRun, GoodsThatGoodsLacksShowsError162) {
  std::vector<Row> before = rows("STORE");
  ASSERT_EQ(0, run_keys(settings_keys("XX0000", "keys Enter\n") + kLeave));  // the error box takes a key
  EXPECT_EQ(before, rows("STORE"));
}

}  // namespace
