// The installer on a directory that holds an installation already: refused,
// saying what is there, unless --replace, which keeps the backups and the
// settings whose seeds they need.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fixture.h"

namespace {

std::string text_of(const std::string& path) {
  std::vector<uint8_t> bytes = read_file_bytes(path);
  return std::string(bytes.begin(), bytes.end());
}

class Reinstall : public ::testing::Test {
 protected:
  int install(const std::string& arguments) {
    return run_command(bin_path("storedoc-install") + " " + inst_ + " " + arguments + " >" + dir_.file("out.txt") +
                       " 2>" + dir_.file("err.txt"));
  }
  TempDir dir_;
  const std::string inst_ = dir_.file("inst");
};

TEST_F(Reinstall, ExistingInstallationIsRefusedAndKeptWhole) {
  ASSERT_EQ(0, install("--tour stock"));
  ASSERT_TRUE(write_file(inst_ + "/FLOPPY/OUT9703.DB", {1, 2, 3}));
  const std::string settings = text_of(inst_ + "/STOREDOC.INI");
  const std::vector<uint8_t> notes = read_file_bytes(inst_ + "/DATA/OUPTSTOR.DB");
  ASSERT_FALSE(notes.empty());

  EXPECT_EQ(2, install("--tour menus"));
  const std::string said = text_of(dir_.file("err.txt"));
  for (const char* part : {"42 tables", "99 notes", "1 backup file in FLOPPY/", "--replace"})
    EXPECT_NE(std::string::npos, said.find(part)) << said;
  EXPECT_EQ(settings, text_of(inst_ + "/STOREDOC.INI"));
  EXPECT_EQ(notes, read_file_bytes(inst_ + "/DATA/OUPTSTOR.DB"));
  EXPECT_EQ(std::vector<uint8_t>({1, 2, 3}), read_file_bytes(inst_ + "/FLOPPY/OUT9703.DB"));
}

TEST_F(Reinstall, ReplaceKeepsTheBackupsAndEachOldSettingsFile) {
  ASSERT_EQ(0, install(""));
  ASSERT_TRUE(write_file(inst_ + "/FLOPPY/OUT9703.DB", {1, 2, 3}));
  ASSERT_TRUE(write_file(inst_ + "/DATA/SCRATCH.DB", {4}));
  const std::string first = text_of(inst_ + "/STOREDOC.INI");

  ASSERT_EQ(0, install("--replace")) << text_of(dir_.file("err.txt"));
  const std::string second = text_of(inst_ + "/STOREDOC.INI");
  EXPECT_NE(first, second);  // fresh seeds
  EXPECT_EQ(first, text_of(inst_ + "/STOREDOC.INI.old"));
  EXPECT_NE(std::string::npos, text_of(dir_.file("out.txt")).find("STOREDOC.INI.old"));
  EXPECT_EQ(std::vector<uint8_t>({1, 2, 3}), read_file_bytes(inst_ + "/FLOPPY/OUT9703.DB"));
  EXPECT_TRUE(read_file_bytes(inst_ + "/DATA/SCRATCH.DB").empty());
  EXPECT_FALSE(read_file_bytes(inst_ + "/DATA/STORE.DB").empty());

  ASSERT_EQ(0, install("--replace"));
  EXPECT_EQ(first, text_of(inst_ + "/STOREDOC.INI.old"));
  EXPECT_EQ(second, text_of(inst_ + "/STOREDOC.INI.old2"));
}

}  // namespace
