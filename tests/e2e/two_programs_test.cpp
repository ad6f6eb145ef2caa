// Two programs on one installation at once, and an import while the program
// enters notes: every stored note keeps its movement, none is lost, and the
// ledger check passes.
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "tests/e2e/stock_support.h"

namespace {

namespace fs = std::filesystem;

// Another program's write lock on a table file (SQLite's BEGIN IMMEDIATE), held
// from construction until the holder goes.
class TableWriteLock {
 public:
  explicit TableWriteLock(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
      held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~TableWriteLock() {
    if (held_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }
  TableWriteLock(const TableWriteLock&) = delete;
  TableWriteLock& operator=(const TableWriteLock&) = delete;
  bool held() const { return held_; }

 private:
  sqlite3* db_ = nullptr;
  bool held_ = false;
};

const std::string kRun = std::string(kDeskRun) + " >/dev/null 2>&1";

class TwoPrograms : public StockRun {
 protected:
  void SetUp() override {
    StockRun::SetUp();
    second_ = dir_.file("second");
    // The second program's own directory: its own key script, the same tables.
    make_desk_sharing_tables(install_, second_);
  }
  // Both programs at once, each on its own script.
  void run_both() {
    std::string program = bin_path("storedoc");
    ASSERT_EQ(0, run_command("(" + program + " --dir " + install_ + kRun + " & " + program + " --dir " + second_ +
                             kRun + " & wait)"));
  }
  // How many records of table have key in their first field.
  size_t rows_with_key(const std::string& table, const std::string& key) {
    size_t n = 0;
    for (const Row& row : rows(table))
      if (row.at("#key") == key) ++n;
    return n;
  }

  std::string second_;
};

// Stock-in notes of one unit of the ruler WJ0003 (stock 238, highest limit 436).
std::string notes_of(char prefix, int count, const std::string& then = "") {
  return stock_in_notes(prefix, count, "WJ0003", then);
}

TEST_F(TwoPrograms, EnteringNotesOfTheSameGoodsLosesNoMovement) {
  const double before = number(find("STORE", "WJ0003"), "STOCKNUM");
  ASSERT_TRUE(compile(notes_of('A', 40), install_));
  ASSERT_TRUE(compile(notes_of('B', 40), second_));
  run_both();
  Row ruler = find("STORE", "WJ0003");
  EXPECT_EQ(before + 80, number(ruler, "STOCKNUM"));
  for (char prefix : {'A', 'B'})
    for (int n = 1; n <= 40; ++n) {
      char number_text[16];
      std::snprintf(number_text, sizeof number_text, "%c%02d", prefix, n);
      EXPECT_FALSE(find("INCOSTOR", number_text).empty()) << number_text;
    }
  EXPECT_EQ(0, check_ledger()) << ledger_listing();
}

TEST_F(TwoPrograms, BothRunTheStockTourAtOnce) {
  std::string tour = read_text(source_path("data/tours/stock.txt")), second_tour = tour;
  // The second program's notes have numbers of their own, and it sets up a new
  // goods of its own (setting the stock of a goods by hand is no movement the
  // ledger could follow).
  const std::pair<const char*, const char*> renames[] = {
      {"RK2612", "RK2613"}, {"CK2612", "CK2613"}, {"SS2612", "SS2613"}, {"JD0012", "JD0014"}};
  for (auto [from, to_text] : renames) {
    std::string to = to_text;
    for (size_t at = second_tour.find(from); at != std::string::npos; at = second_tour.find(from, at))
      second_tour.replace(at, to.size(), to);
  }
  ASSERT_TRUE(compile(tour, install_));
  ASSERT_TRUE(compile(second_tour, second_));
  run_both();
  // Both programs' notes are there, and so is every movement they made.
  for (const char* note : {"RK261202", "RK261302"}) EXPECT_FALSE(find("INCOSTOR", note).empty()) << note;
  for (const char* goods : {"JD0012", "JD0014"}) EXPECT_EQ(20, number(find("STORE", goods), "STOCKNUM")) << goods;
  for (const char* note : {"CK261201", "CK261301"}) EXPECT_FALSE(find("OUPTSTOR", note).empty()) << note;
  EXPECT_EQ(0, check_ledger()) << ledger_listing();
}

// Both programs enter a note of the same number at once: one stores it with its
// movement, the other gets the duplicate window and leaves with Esc and "n".
TEST_F(TwoPrograms, SameNumberAtOnceGivesTheDuplicateWindowNotAHalfNote) {
  const double before = number(find("STORE", "WJ0003"), "STOCKNUM");
  // The note gets the duplicate window, then the form is left.
  const std::string keys = notes_of('D', 1, "keys Enter Esc 'n'\n");
  ASSERT_TRUE(compile(keys, install_));
  ASSERT_TRUE(compile(keys, second_));
  run_both();
  EXPECT_FALSE(find("INCOSTOR", "D01").empty());
  EXPECT_EQ(before + 1, number(find("STORE", "WJ0003"), "STOCKNUM"));
  EXPECT_EQ(0, check_ledger()) << ledger_listing();
}

// Another program keeps STORE locked for longer than the busy timeout: the note
// gets the busy box (one key), nothing of it is stored, and the form comes back
// with the note as typed; once the lock is gone, Esc and "y" store it whole,
// once.
TEST_F(TwoPrograms, WaitingTooLongShowsTheBusyBoxAndKeepsTheNote) {
  const double before = number(find("STORE", "WJ0003"), "STOCKNUM");
  // The note gets the busy box, then it is saved again.
  const std::string keys = notes_of('A', 1, "keys Enter Esc 'y'\n");
  ASSERT_TRUE(compile(keys, install_));
  const std::string shots = dir_.file("shots");
  {
    // The lock is taken before the program starts and held until the form is
    // back after the busy box: the program then reads its 20th key.
    auto holder = std::make_unique<TableWriteLock>(table_path("STORE") + ".DB");
    ASSERT_TRUE(holder->held());
    ProgramInBackground program(bin_path("storedoc") + " --dir " + install_ + " --screenshots " + shots + kRun);
    EXPECT_TRUE(wait_for_file(shots + "/key-0019.png", 60));
    EXPECT_TRUE(find("INCOSTOR", "A01").empty());
    holder.reset();
    EXPECT_EQ(0, program.wait());
  }
  EXPECT_FALSE(find("INCOSTOR", "A01").empty());
  EXPECT_EQ(1u, rows_with_key("INCOSTOR", "A01"));
  EXPECT_EQ(before + 1, number(find("STORE", "WJ0003"), "STOCKNUM"));
  EXPECT_EQ(0, check_ledger()) << ledger_listing();
}

TEST_F(TwoPrograms, ImportWhileTheProgramEntersNotesKeepsEverything) {
  ASSERT_TRUE(compile(notes_of('A', 30), install_));
  // Imports into the note table itself, while the program appends to it.
  std::string imports;
  for (int i = 1; i <= 6; ++i) {
    std::string file = dir_.file("in" + std::to_string(i) + ".csv");
    std::ofstream(file) << "INNOTENO,GOODSNO,GOODNAME,GOODSPEC,INPRICE,INNUM,FILLNUM,BOOKDATE,INDATE,INSUM,GOODUNIT,"
                           "SUPPLIER,PAYWAY,TAXRATE,HANDLER,CHECKER,REMARK\n"
                        << "IM" << i << ",WJ0009,,,1,1,0,2026-01-02,2026-01-02,1,,,,,,,\n";
    imports += bin_path("storedoc-table") + " import " + table_path("INCOSTOR") + " " + file + " >>" +
               dir_.file("imports.txt") + " 2>&1; ";
  }
  const double before = number(find("STORE", "WJ0003"), "STOCKNUM");
  std::string program = bin_path("storedoc");
  ASSERT_EQ(0, run_command("(" + program + " --dir " + install_ + kRun + " & (" + imports + ") ; wait)"));
  EXPECT_EQ(before + 30, number(find("STORE", "WJ0003"), "STOCKNUM"));
  for (int n = 1; n <= 30; ++n) {
    char number_text[16];
    std::snprintf(number_text, sizeof number_text, "A%02d", n);
    EXPECT_FALSE(find("INCOSTOR", number_text).empty()) << number_text;
  }
  // The imports waited for the program's units (and it for theirs): all are there.
  std::string said = read_text(dir_.file("imports.txt"));
  for (int i = 1; i <= 6; ++i) {
    bool imported = !find("INCOSTOR", "IM" + std::to_string(i)).empty();
    EXPECT_TRUE(imported) << said;
  }
}

}  // namespace
