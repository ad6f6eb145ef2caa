// One desk leaves each box of the stock movements open - not enough stock, an
// alarm limit, a new goods, the shortage question, a duplicate number, the
// take-back question of a deletion, the zero-stock question of a
// reorganisation - for twice the busy timeout, while three other desks store
// notes of the same goods and of another. The desk at the box is stopped there
// (as a clerk who walked away); the others never wait for it, never get the
// busy box, and every note is stored once; the ledger check agrees. On table
// files and, with a test server, on the server.
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/e2e/stock_support.h"
#include "tests/support/test_database.h"

namespace {

namespace fs = std::filesystem;

// A desk that waits for another's lock waits the busy timeout, 3 s; the box
// stays open twice as long, and a little more.
constexpr double kBusySeconds = 3;
constexpr double kHoldSeconds = 2 * kBusySeconds + 0.5;
// Keys at the box that leave it open: F2 opens the calculator, which answers Esc
// at once without operator keys. The desk is stopped while it reads them.
constexpr int kHoldKeys = 40;

// One box the desk holds open, and what the other desks store meanwhile: a note
// of the box's goods (with the keys of the boxes it gets itself) and one of
// another goods.
struct Box {
  const char* what;
  std::string before;  // the keys that bring the box up
  std::string after;   // the box's own answer and what follows
  // The other desks' note of the same goods: its goods, menu, price and the
  // keys of the boxes it gets itself.
  std::string same_goods;
  char same_menu;
  const char* same_price;
  const char* same_keys;
  const char* same_quantity = "1";
};

class DeskAtABox : public StockRun, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    server_ = GetParam();
    if (server_ && !db_.ok()) GTEST_SKIP() << db_.why();
    install_ = dir_.file("desk0");
    std::string install = bin_path("storedoc-install") + " " + install_;
    if (server_) install += " --server " + db_.url();
    ASSERT_EQ(0, run_command(install + " >/dev/null"));
    for (int d = 1; d <= 3; ++d) {
      desks_.push_back(dir_.file("desk" + std::to_string(d)));
      if (server_) {
        // The same settings (seeds and server line), a key script of its own.
        fs::copy(install_, desks_.back(), fs::copy_options::recursive);
        continue;
      }
      // The same table folders, a key script of its own.
      make_desk_sharing_tables(install_, desks_.back());
    }
  }
  bool server_ = false;
  TestDatabase db_;
  std::vector<std::string> desks_;
};

TEST_P(DeskAtABox, OtherDesksStoreTheirNotesWhileABoxIsOpen) {
#if defined(__SANITIZE_ADDRESS__)
  // Four whole programs timed against the busy timeout: several times slower
  // and loaded by the rest of the suite, the sanitizer build measures the
  // machine, not the desks. The normal build runs it.
  GTEST_SKIP() << "timed whole programs: run in the normal build";
#endif
  // The goods that STORE holds without stock now, and JD0004 whose stock the
  // first note takes: the reorganisation asks for each of them.
  int without_stock = 1;
  for (const Row& r : rows("STORE")) without_stock += number(r, "STOCKNUM") == 0;
  std::string keep_all;
  for (int i = 0; i < without_stock; ++i) keep_all += " 'N'";
  // JD0004: stock 41, lowest limit 5. JD0012 is not in STORE. WJ0009 stays
  // between its limits.
  const Box boxes[] = {
      {"not enough stock", note_keys('2', "H1", "JD0004", "58", "9999"), "keys Enter\n", "JD0004", '2', "58",
       "keys Enter Enter\n"},
      {"alarm limit", "", "keys Enter\n", "JD0004", '2', "58", "keys Enter Enter\n"},
      {"new goods", note_keys('1', "H3", "JD0012", "85", "5"), "keys Enter\n", "JD0012", '1', "85", "keys Enter\n"},
      {"shortage question", note_keys('2', "H4", "JD0012", "85", "2"), "keys 'n'\n", "JD0012", '1', "85",
       "keys Enter\n"},
      {"duplicate number", note_keys('1', "RK260001", "WJ0009", "1.6", "1"), "keys Enter Esc 'n'\n", "WJ0009", '1',
       "1.6", ""},
      {"take-back question", "keys '1' '2'\ntype H3\nkeys Enter 'y'\n", "keys 'n'\n", "JD0012", '1', "85",
       "keys Enter\n"},
      {"zero-stock question", "keys '3' '3' '1'\n", "keys" + keep_all + "\n", "JD0007", '1', "228", "", "3"},
  };
  std::string holder;
  std::vector<size_t> first_hold_key;
  std::string hold = "keys";
  for (int i = 0; i < kHoldKeys; ++i) hold += " F2";
  hold += "\n";
  for (const Box& b : boxes) {
    holder += b.before;
    size_t keys = 0;
    ASSERT_TRUE(compile(holder, install_, &keys));
    first_hold_key.push_back(keys);
    holder += hold + b.after;
  }
  holder += "keys '7' '4'\n";
  ASSERT_TRUE(compile(holder, install_));

  const std::string shots = dir_.file("shots");
  ProgramInBackground desk(bin_path("storedoc") + " --dir " + install_ + " --screenshots " + shots + kDeskRun + " >" +
                           dir_.file("desk0.txt") + " 2>&1");
  std::vector<std::string> stored;
  for (size_t w = 0; w < std::size(boxes); ++w) {
    const Box& b = boxes[w];
    char shot[32];
    std::snprintf(shot, sizeof shot, "/key-%04zu.png", first_hold_key[w]);
    ASSERT_TRUE(wait_for_file(shots + shot, 60)) << b.what;
    ASSERT_EQ(0, kill(desk.pid(), SIGSTOP));
    const double stopped = seconds_now();
    std::string all = "(";
    for (size_t d = 0; d < desks_.size(); ++d) {
      std::string same = "O" + std::to_string(w) + std::to_string(d) + "A";
      std::string other = "O" + std::to_string(w) + std::to_string(d) + "B";
      std::string keys = note_keys(b.same_menu, same, b.same_goods, b.same_price, b.same_quantity) + b.same_keys +
                         note_keys('1', other, "WJ0009", "1.6", "1") + "keys '7' '4'\n";
      ASSERT_TRUE(compile(keys, desks_[d]));
      stored.push_back(same);
      stored.push_back(other);
      all += "(" + bin_path("storedoc") + " --dir " + desks_[d] + kDeskRun + " >/dev/null 2>&1; echo $? >" + desks_[d] +
             ".rc) & ";
    }
    EXPECT_EQ(0, run_command(all + "wait)"));
    const double took = seconds_now() - stopped;
    // They were done well before a wait for a lock would have ended.
    EXPECT_LT(took, kBusySeconds) << b.what;
    for (const std::string& d : desks_) EXPECT_EQ("0\n", read_text(d + ".rc")) << b.what << " at " << d;
    if (took < kHoldSeconds) usleep(static_cast<useconds_t>((kHoldSeconds - took) * 1e6));
    ASSERT_EQ(0, kill(desk.pid(), SIGCONT));
    std::printf("%s: the other desks took %.2f s\n", b.what, took);
  }
  EXPECT_EQ(0, desk.wait()) << read_text(dir_.file("desk0.txt"));
  // Every note once; the holder's own as its answers left them.
  std::map<std::string, int> count;
  for (const char* table : {"INCOSTOR", "OUPTSTOR"})
    for (const Row& r : rows(table)) ++count[r.at("#key")];
  for (const std::string& n : stored) EXPECT_EQ(1, count[n]) << n;
  EXPECT_EQ(1, count["H1"]);
  EXPECT_EQ(1, count["H4"]);
  EXPECT_EQ(0, count["H3"]);  // stored, then deleted
  EXPECT_EQ(1, count["RK260001"]);
  EXPECT_EQ(0, run_command(bin_path("storedoc-table") + " check " + install_ + " 2026-12-22 >" +
                           dir_.file("check.txt") + " 2>&1"))
      << read_text(dir_.file("check.txt"));
}

INSTANTIATE_TEST_SUITE_P(Backends, DeskAtABox, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Server" : "Files"; });

}  // namespace
