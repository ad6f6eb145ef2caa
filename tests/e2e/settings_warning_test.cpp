// Keys of the settings file that nothing reads are named in one line at the
// start, so a misspelt printer or server line does not go unnoticed.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/fixture.h"

namespace {

TEST(SettingsWarning, UnknownKeysAreNamedInOneLine) {
  TempDir dir;
  const std::string inst = dir.file("inst");
  ASSERT_EQ(0, run_command(bin_path("storedoc-install") + " " + inst + " >/dev/null"));
  auto run = [&] {
    run_command(bin_path("storedoc") + " --dir " + inst +
                " --headless --virtual-clock --stop-after-script >/dev/null 2>" + dir.file("err.txt"));
    std::vector<uint8_t> err = read_file_bytes(dir.file("err.txt"));
    return std::string(err.begin(), err.end());
  };
  // As installed: every key is one the program reads.
  EXPECT_EQ(std::string::npos, run().find("unknown settings")) << run();
  { std::ofstream(inst + "/STOREDOC.INI", std::ios::app) << "printer_spol=OUT.PRN\nservr=x\ndrive_D=FLOPPY/\n"; }
  const std::string said = run();
  const std::string line = "STOREDOC.INI: unknown settings, ignored: printer_spol, servr\n";
  const size_t at = said.find(line);
  ASSERT_NE(std::string::npos, at) << said;
  EXPECT_EQ(std::string::npos, said.find("unknown settings", at + line.size())) << said;
}

}  // namespace
