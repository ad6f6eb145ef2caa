// Several desks on one stock: installations of their own, each with its key
// script, all with their tables on one server database. Every note stored has
// its movement and the ledger check passes; a desk that waits too long for
// another gets the busy box and stores nothing, and then goes on.
#include <time.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/engine_codes.h"
#include "platform/engine/server/pg_link.h"
#include "tests/e2e/stock_support.h"
#include "tests/support/test_database.h"

namespace {

namespace fs = std::filesystem;

const std::string kRun = std::string(kDeskRun) + " >/dev/null 2>&1";

// Stock-in notes of one unit of the staples WJ0009 (stock 856, limits 135 and
// 1352): with the 200 notes of four desks it stays between the limits, so no
// note gets their box.
std::string notes_of(char prefix, int count, const std::string& then = "") {
  return stock_in_notes(prefix, count, "WJ0009", then);
}

class ServerDesks : public StockRun {
 protected:
  void SetUp() override {
    if (!db_.ok()) GTEST_SKIP() << db_.why();
    install_ = dir_.file("desk1");
    ASSERT_EQ(0, run_command(bin_path("storedoc-install") + " " + install_ + " --server " + db_.url() + " >/dev/null"));
    desks_.push_back(install_);
    // The other desks: the same settings (seeds and server), scripts of their own.
    for (int d = 2; d <= 4; ++d) {
      desks_.push_back(dir_.file("desk" + std::to_string(d)));
      fs::copy(install_, desks_.back(), fs::copy_options::recursive);
    }
  }
  TestDatabase db_;
  std::vector<std::string> desks_;
};

TEST_F(ServerDesks, FourDesksEnteringNotesOfTheSameGoodsLoseNoMovement) {
  const double before = number(find("STORE", "WJ0009"), "STOCKNUM");
  const char prefixes[] = {'A', 'B', 'C', 'D'};
  std::string all = "(";
  for (size_t d = 0; d < desks_.size(); ++d) {
    ASSERT_TRUE(compile(notes_of(prefixes[d], 50), desks_[d]));
    all += "(" + bin_path("storedoc") + " --dir " + desks_[d] + kRun + "; echo $? >" + desks_[d] + ".rc) & ";
  }
  const double started = seconds_now();
  ASSERT_EQ(0, run_command(all + "wait)"));
  const double seconds = seconds_now() - started;
  for (const std::string& desk : desks_) EXPECT_EQ("0\n", read_text(desk + ".rc")) << desk;
  EXPECT_EQ(before + 200, number(find("STORE", "WJ0009"), "STOCKNUM"));
  const std::vector<Row> notes = rows("INCOSTOR");
  for (char prefix : prefixes)
    for (int n = 1; n <= 50; ++n) {
      char number_text[16];
      std::snprintf(number_text, sizeof number_text, "%c%02d", prefix, n);
      bool stored = false;
      for (const Row& r : notes) stored = stored || r.at("#key") == number_text;
      EXPECT_TRUE(stored) << number_text;
    }
  EXPECT_EQ(0, check_ledger()) << ledger_listing();
  std::printf("four desks, 50 notes each: %.1f s\n", seconds);
}

// Another desk keeps the goods' stock record locked past the busy timeout: the
// note gets the busy box (one key), nothing of it is stored and the form comes
// back with it; once the lock is gone Esc and "y" store it whole, once.
TEST_F(ServerDesks, ADeskHeldTooLongGetsTheBusyBoxAndKeepsTheNote) {
  const double before = number(find("STORE", "WJ0009"), "STOCKNUM");
  // The note gets the busy box, then it is saved again.
  const std::string keys = notes_of('A', 1, "keys Enter Esc 'y'\n");
  ASSERT_TRUE(compile(keys, install_));
  const std::string shots = dir_.file("shots");
  {
    PgLink holder;
    PgResult held;
    ASSERT_EQ(0, holder.open(db_.url(), 1000)) << holder.last_error();
    ASSERT_EQ(0, holder.exec("BEGIN", kEngineTableBusy));
    ASSERT_EQ(0, holder.exec("SELECT 1 FROM \"DATA\".\"STORE\" WHERE \"f1\" = $1 FOR UPDATE",
                             {PgParam::bytes("WJ0009")}, &held, kEngineTableBusy))
        << holder.last_error();
    ASSERT_EQ(1, held.rows());
    ProgramInBackground program(bin_path("storedoc") + " --dir " + install_ + " --screenshots " + shots + kRun);
    // The form is back after the busy box when the program reads its 20th key.
    EXPECT_TRUE(wait_for_file(shots + "/key-0019.png", 60));
    EXPECT_TRUE(find("INCOSTOR", "A01").empty());
    EXPECT_EQ(0, holder.exec("ROLLBACK", kEngineTableBusy));
    EXPECT_EQ(0, program.wait());
  }
  EXPECT_FALSE(find("INCOSTOR", "A01").empty());
  EXPECT_EQ(before + 1, number(find("STORE", "WJ0009"), "STOCKNUM"));
  EXPECT_EQ(0, check_ledger()) << ledger_listing();
}

}  // namespace
