// The stock demonstration from start to end: headless on a fresh installation
// built with --tour stock, then its tables and its recording.
#include "tests/e2e/stock_support.h"

namespace {

class StockTour : public StockRun {
 protected:
  void SetUp() override { install_tour("stock"); }
};

TEST_F(StockTour, RunsToTheLeaveItemAndLeavesEveryMovementInTheTables) {
  std::vector<uint8_t> script = read_file_bytes(install_ + "/STOREDOC.TUR");
  EXPECT_LE(script.size(), 2047u);
  Row lamp_before = find("STORE", "JD0005");
  std::string shots = dir_.file("shots");
  ASSERT_EQ(0, run_command("mkdir -p " + shots));
  ASSERT_EQ(0, run_program("--screenshots " + shots));
  // A stock-in note that covered the shortage of 8, then deleted: stock and shortage are back.
  EXPECT_TRUE(find("INCOSTOR", "RK261201").empty());
  EXPECT_EQ(0, number(find("STORE", "JD0007"), "STOCKNUM"));
  EXPECT_EQ(8, number(find("LACKGOOD", "JD0007"), "LACKNUM"));
  // 50 asked, 41 delivered, 9 short.
  Row out = find("OUPTSTOR", "CK261201");
  EXPECT_EQ(41, number(out, "OUTNUM"));
  EXPECT_EQ(50, number(out, "ASKNUM"));
  EXPECT_EQ(9, number(find("LACKGOOD", "JD0004"), "LACKNUM"));
  Row jd0004 = find("STORE", "JD0004");
  EXPECT_EQ(0, number(jd0004, "STOCKNUM"));
  // A note for a goods the stock lacked is stored; the goods is then set up.
  EXPECT_EQ(5, number(find("INCOSTOR", "RK261202"), "INNUM"));
  Row shaver = find("STORE", "JD0012");
  EXPECT_EQ(20, number(shaver, "STOCKNUM"));
  EXPECT_EQ(50, number(shaver, "MAXNUM"));
  EXPECT_EQ(5, number(shaver, "MINNUM"));
  EXPECT_EQ(u8"二号库", shaver["STOREPLC"]);
  // The duplicate number, typed with a real goods and quantity, did not replace
  // the old note and moved no stock.
  Row old_note = find("INCOSTOR", "RK260001");
  EXPECT_EQ("JD0005", old_note["GOODSNO"]);
  EXPECT_EQ(20, number(old_note, "INNUM"));
  Row lamp = find("STORE", "JD0005");
  EXPECT_EQ(number(lamp_before, "STOCKNUM"), number(lamp, "STOCKNUM"));
  EXPECT_EQ(number(lamp_before, "YEARIN"), number(lamp, "YEARIN"));
  // The loss, changed from 2 to 5.
  EXPECT_EQ(5, number(find("LOSTSTOR", "SS261201"), "LOSTNUM"));
  // The monthly reorganisation: kept on 'N', the last goods without stock deleted on 'Y'.
  EXPECT_FALSE(find("STORE", "SP0007").empty());
  EXPECT_TRUE(find("STORE", "SP0008").empty());
  EXPECT_EQ(0, number(jd0004, "MONTHOUT"));
  EXPECT_EQ(20, number(shaver, "MONTHBEG"));
  // And the books agree with the notes.
  EXPECT_EQ(0, run_command(bin_path("storedoc-table") + " check " + install_ + " 2026-12-22 >/dev/null"));
  // One screenshot per key read.
  EXPECT_GT(files_ending(shots, ".png"), 100);
}

}  // namespace
