// storedoc-table check on the demo installation: it agrees as built and after
// the stock tour, and names every disagreement that a lost or half-stored
// movement leaves.
#include <fstream>
#include <sstream>

#include "tests/e2e/stock_support.h"

namespace {

class LedgerCheck : public StockRun {
 protected:
  // Exit code of the check; its listing in *listing.
  int check(std::string* listing, const std::string& date = "2026-12-22") {
    std::string file = dir_.file("check.txt");
    int rc = run_command(bin_path("storedoc-table") + " check " + install_ + " " + date + " >" + file + " 2>&1");
    *listing = read_text(file);
    return rc;
  }
  // Changes a table file behind the program's back, as a lost write would leave it.
  void sql(const std::string& table, const std::string& statement) {
    ASSERT_EQ(0, run_command("sqlite3 " + table_path(table) + ".DB \"" + statement + "\""));
  }
};

TEST_F(LedgerCheck, DemoInstallationAgreesAsBuiltAndAfterTheStockTour) {
  std::string listing;
  EXPECT_EQ(0, check(&listing)) << listing;
  EXPECT_NE(std::string::npos, listing.find("ledger agrees")) << listing;
  ASSERT_EQ(0, run_command(bin_path("storedoc-install") + " " + install_ + " --tour stock --replace >/dev/null"));
  ASSERT_EQ(0, run_program());
  EXPECT_EQ(0, check(&listing)) << listing;
}

// A new month, quarter and year that nobody has reorganised yet: STORE's totals
// are still those since December's run, which the check names instead of
// counting every goods as a disagreement; a fault in them is still found.
TEST_F(LedgerCheck, NewPeriodNotReorganisedYetIsNamedNotCounted) {
  std::string listing;
  EXPECT_EQ(0, check(&listing, "2027-01-05")) << listing;
  for (const char* named : {"the last reorganisation was for 2026-12, 2027-01 is not reorganised yet",
                            "the last reorganisation was for 2026-Q4, 2027-Q1 is not reorganised yet",
                            "the last reorganisation was for 2026, 2027 is not reorganised yet"})
    EXPECT_NE(std::string::npos, listing.find(named)) << listing;
  sql("STORE", "UPDATE data SET STOCKNUM = STOCKNUM + 5, MONTHIN = MONTHIN + 5 WHERE GOODSNO = CAST('WJ0001' AS BLOB)");
  EXPECT_EQ(1, check(&listing, "2027-01-05")) << listing;
  EXPECT_NE(std::string::npos, listing.find("WJ0001     MONTHIN")) << listing;
  EXPECT_NE(std::string::npos, listing.find("not reorganised yet")) << listing;
}

// What changes the stock's figures without a note is named, not counted: a
// stock set by hand (menu 3.1), the stock-out notes cleared (menu 2.0) while a
// backup holds them, and then without one.
TEST_F(LedgerCheck, StockSetByHandAndClearedNotesAreNamedNotCounted) {
  std::string listing;
  const Row before = find("STORE", "WJ0001");
  ASSERT_EQ(0, run_keys("keys '3' '1'\ntype WJ0001\nkeys Enter Del Del Del Del Del Del Del Del Del Del '9' '9' Enter "
                        "Esc 'y' '7' '4'\n"));
  ASSERT_EQ(99, number(find("STORE", "WJ0001"), "STOCKNUM"));
  EXPECT_EQ(0, check(&listing)) << listing;
  EXPECT_NE(std::string::npos,
            listing.find("WJ0001: stock set by hand on 2026-12-22 (" + before.at("STOCKNUM") + " to 99)"))
      << listing;
  // A backup of every stock-out note, then the clearing.
  const std::string backup = install_ + "/FLOPPY/OUT2026";
  ASSERT_EQ(0, run_command("cp " + table_path("OUPTSTOR") + ".DB " + backup + ".DB"));
  const size_t notes = rows("OUPTSTOR").size();
  ASSERT_GT(notes, 0u);
  ASSERT_EQ(0, run_keys("keys '2' '0' 'y' Enter '7' '4'\n"));
  ASSERT_TRUE(rows("OUPTSTOR").empty());
  EXPECT_EQ(0, check(&listing)) << listing;
  EXPECT_NE(std::string::npos,
            listing.find(std::to_string(notes) + " stock-out notes are held in the backup FLOPPY/OUT2026"))
      << listing;
  EXPECT_NE(std::string::npos,
            listing.find("stock-out notes cleared on 2026-12-22 (" + std::to_string(notes) + " notes)"))
      << listing;
  // The backup gone too: the totals the notes made are explained by the clearing.
  ASSERT_EQ(0, run_command("rm " + backup + ".DB"));
  EXPECT_EQ(0, check(&listing)) << listing;
  EXPECT_NE(std::string::npos, listing.find("stock-out notes cleared on")) << listing;
}

// A stock-in, the monthly reorganisation and a stock-out on one day: the
// reorganisation's record tells the note before it from the one after it.
TEST_F(LedgerCheck, NotesOnTheDayOfAReorganisationFallOnTheirSide) {
  std::string listing;
  const std::string note_in =
      "keys '1' '1'\ntype RK269901\nkeys Down\ntype WJ0003\nkeys Down\ntype 3\nkeys Down\n"
      "type 10\nkeys Esc 'y'\n";
  const std::string note_out =
      "keys '2' '1'\ntype CK269901\nkeys Down\ntype WJ0003\nkeys Down\ntype 3\nkeys Down\n"
      "type 1\nkeys Esc 'y'\n";
  ASSERT_EQ(0, run_keys(note_in + "keys '3' '3' '1' 'N' 'N' 'N' 'N' 'N'\n" + note_out + "keys '7' '4'\n"));
  ASSERT_FALSE(find("OUPTSTOR", "CK269901").empty());
  const Row store = find("STORE", "WJ0003");
  EXPECT_EQ(0, number(store, "MONTHIN"));
  EXPECT_EQ(1, number(store, "MONTHOUT"));
  EXPECT_EQ(0, check(&listing)) << listing;
  // A month on, the reorganisation is named as the last one.
  EXPECT_EQ(0, check(&listing, "2027-01-05")) << listing;
  EXPECT_NE(std::string::npos,
            listing.find("the last monthly reorganisation ran on 2026-12-22, for 2026-12: 2027-01 is not "
                         "reorganised yet"))
      << listing;
}

struct Fault {
  const char* table;
  const char* statement;
  const char* listed;  // what the listing must name
};

class LedgerFault : public LedgerCheck, public ::testing::WithParamInterface<Fault> {};

TEST_P(LedgerFault, IsListedAndFailsTheCheck) {
  const Fault& f = GetParam();
  sql(f.table, f.statement);
  std::string listing;
  EXPECT_NE(0, check(&listing));
  EXPECT_NE(std::string::npos, listing.find(f.listed)) << listing;
  EXPECT_NE(std::string::npos, listing.find("disagreement")) << listing;
}

// The goods WJ0001 has stock-ins this year; SP0008 a shortage of 26.
INSTANTIATE_TEST_SUITE_P(
    Cases, LedgerFault,
    ::testing::Values(
        // The stock moved, the note was not stored.
        Fault{"STORE",
              "UPDATE data SET STOCKNUM = STOCKNUM + 5, YEARIN = YEARIN + 5, QUARIN = QUARIN + 5, "
              "MONTHIN = MONTHIN + 5 WHERE GOODSNO = CAST('WJ0001' AS BLOB)",
              "WJ0001     YEARIN"},
        // Only the stock moved.
        Fault{"STORE", "UPDATE data SET STOCKNUM = STOCKNUM + 5 WHERE GOODSNO = CAST('WJ0001' AS BLOB)",
              "WJ0001     STOCKNUM = YEARBEG"},
        // A note without its movement.
        Fault{"INCOSTOR", "DELETE FROM data WHERE GOODSNO = CAST('WJ0001' AS BLOB)", "WJ0001     YEARIN"},
        // A shortage that no note explains.
        Fault{"LACKGOOD", "UPDATE data SET LACKNUM = LACKNUM + 3 WHERE GOODSNO = CAST('SP0008' AS BLOB)",
              "SP0008     LACKNUM"}));

}  // namespace
