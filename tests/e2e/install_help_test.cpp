// The installer and the help file: the help text goes into the installation as a
// DOS text file in GB2312, and an installation without it is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/encoding.h"
#include "tests/support/fixture.h"

namespace {

TEST(InstallHelpTest, HelpFileIsInstalledInGb2312WithDosLineEnds) {
  TempDir dir;
  ASSERT_EQ(0, run_command(bin_path("storedoc-install") + " " + dir.file("inst") + " >/dev/null"));
  std::vector<uint8_t> installed = read_file_bytes(dir.file("inst/SWHELP.DOC"));
  std::vector<uint8_t> source = read_file_bytes(source_path("data/help/SWHELP.DOC"));
  std::string gb;
  ASSERT_TRUE(utf8_to_gb2312(std::string(source.begin(), source.end()), &gb));
  std::string want;
  for (char c : gb) {
    if (c == '\n') want += '\r';
    want += c;
  }
  EXPECT_EQ(want, std::string(installed.begin(), installed.end()));
}

TEST(InstallHelpTest, MissingHelpFileIsAnErrorAndInstallsNothing) {
  TempDir dir;
  // A data folder with the tables and tours but no help text.
  ASSERT_EQ(0, run_command("mkdir " + dir.file("data") + " && ln -s " + source_path("data/tables") + " " +
                           dir.file("data/tables") + " && ln -s " + source_path("data/tours") + " " +
                           dir.file("data/tours")));
  EXPECT_EQ(1, run_command(bin_path("storedoc-install") + " " + dir.file("inst") + " --data " + dir.file("data") +
                           " >/dev/null 2>" + dir.file("err.txt")));
  std::vector<uint8_t> err = read_file_bytes(dir.file("err.txt"));
  EXPECT_NE(std::string::npos, std::string(err.begin(), err.end()).find("SWHELP.DOC"));
  EXPECT_TRUE(read_file_bytes(dir.file("inst/STOREDOC.INI")).empty());
}

}  // namespace
