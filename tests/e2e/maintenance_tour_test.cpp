// The maintenance demonstration from start to end: headless on a fresh
// installation built with --tour maintenance, with the operator keys of its help,
// calculator and calendar; then its tables and its recording.
#include <gtest/gtest.h>

#include "tests/e2e/stock_support.h"

namespace {

class MaintenanceTour : public StockRun {
 protected:
  void SetUp() override { install_tour("maintenance"); }
};

TEST_F(MaintenanceTour, BacksUpMarchRefusesTheClearingAndTheRestoreAndLeaves) {
  EXPECT_LE(read_file_bytes(install_ + "/STOREDOC.TUR").size(), 2047u);
  ASSERT_FALSE(read_file_bytes(install_ + "/OPERATOR.TUR").empty());
  const std::vector<Row> notes = rows("OUPTSTOR");
  std::string shots = dir_.file("shots"), gif = dir_.file("run.gif");
  ASSERT_EQ(0, run_command("mkdir -p " + shots));
  EXPECT_EQ(0,
            run_program("--operator-keys " + install_ + "/OPERATOR.TUR --screenshots " + shots + " --record " + gif));
  // The backup holds the March notes, record for record.
  std::vector<Row> march;
  for (const Row& n : notes)
    if (n.at("BOOKDATE") >= "2026-03-01" && n.at("BOOKDATE") <= "2026-03-31") march.push_back(n);
  ASSERT_EQ(3u, march.size());
  EXPECT_EQ(march, rows("OUT9703", "FLOPPY"));
  // The clearing was answered with Esc and the restore stopped at its first note.
  EXPECT_EQ(notes, rows("OUPTSTOR"));
  EXPECT_GT(read_file_bytes(gif).size(), 1000u);
  EXPECT_GT(files_ending(shots, ".png"), 100);
}

// The same tour in a window (on a virtual X server), as scripts/demo.sh runs it
// where there is a display.
TEST_F(MaintenanceTour, RunsInAWindowToo) {
  if (run_command("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  const std::vector<Row> notes = rows("OUPTSTOR");
  std::string png = dir_.file("last.png");
  // The window's system libraries (D-Bus, the X client modules SDL loads and
  // unloads) keep allocations that the leak checker cannot name; our own code's
  // leaks are checked by the headless run above.
  EXPECT_EQ(0, run_command("ASAN_OPTIONS=detect_leaks=0 xvfb-run -a " + bin_path("storedoc") + " --dir " + install_ +
                           " --window --virtual-clock --date 2026-12-22 --stop-after-script --operator-keys " +
                           install_ + "/OPERATOR.TUR --screenshot " + png + " >/dev/null 2>&1"));
  EXPECT_EQ(3u, rows("OUT9703", "FLOPPY").size());  // the March notes
  EXPECT_EQ(notes, rows("OUPTSTOR"));
  EXPECT_FALSE(read_file_bytes(png).empty());
}

}  // namespace
