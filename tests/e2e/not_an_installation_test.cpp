// The program started on a folder that is not a whole installation: it says
// which file is missing and ends with 2 before a screen is drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fixture.h"

namespace {

TEST(NotAnInstallation, MissingFileIsNamedAndTheExitIsTwo) {
  TempDir dir;
  ASSERT_EQ(0, run_command(bin_path("storedoc-install") + " " + dir.file("whole") + " >/dev/null"));
  ASSERT_EQ(0, run_command("mkdir " + dir.file("empty")));
  const struct {
    const char* folder;
    const char* removed;  // from the whole installation
    const char* named;
  } cases[] = {{"empty", "", "STOREDOC.INI"}, {"whole", "CONFIG.DB", "CONFIG.DB"}};
  for (const auto& c : cases) {
    const std::string folder = dir.file(c.folder);
    if (*c.removed) {
      ASSERT_EQ(0, run_command("rm " + folder + "/" + c.removed));
    }
    const std::string png = dir.file("last.png");
    const int code = run_command(bin_path("storedoc") + " --dir " + folder +
                                 " --headless --virtual-clock --screenshot " + png + " >/dev/null 2>" +
                                 dir.file("err.txt"));
    EXPECT_EQ(2, code) << c.named;
    const std::vector<uint8_t> err = read_file_bytes(dir.file("err.txt"));
    const std::string said(err.begin(), err.end());
    EXPECT_NE(std::string::npos, said.find(std::string(c.named) + " is missing")) << said;
    EXPECT_NE(std::string::npos, said.find(folder)) << said;
    EXPECT_TRUE(read_file_bytes(png).empty()) << c.named;
  }
}

}  // namespace
