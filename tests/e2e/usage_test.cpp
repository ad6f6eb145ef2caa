// The programs' usage: asked for with --help it goes to standard output and the
// program ends with 0; after arguments it cannot use it goes to standard error
// with 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fixture.h"

namespace {

// Runs the built programs through the shell and judges each run by its captured standard output
// and standard error, and in the usage cases also by its exit code. One test walks a table of
// argument strings; the other damages a fresh installation and looks for the message at start.
// Runs must follow one another, since each overwrites the same two capture files in the test's own
// temporary directory.
struct UsageCase {
  const char* program;
  // Pasted unquoted into a shell command, so "a b" arrives as two arguments and "" as none.
  const char* arguments;
  int exit_code;
  // Picks the stream that must hold the usage text; the other must stay empty.
  bool on_stdout;
};

TEST(UsageTest, HelpIsAnAnswerAndBadArgumentsAreRefused) {
  TempDir dir;
  const UsageCase cases[] = {
      {"storedoc-install", "--help", 0, true},
      {"storedoc-install", "", 2, false},
      {"storedoc-install", "a b", 2, false},
      {"storedoc-table", "--help", 0, true},
      {"storedoc-table", "", 2, false},
      {"storedoc-table", "frobnicate x", 2, false},
      {"storedoc", "--help", 0, true},
      {"storedoc", "--frobnicate", 2, false},
      {"storedoc", "-h", 0, true},
      {"storedoc", "--printer", 2, false},
      {"storedoc", "--results", 2, false},
      {"storedoc", "--dir", 2, false},
      {"storedoc", "--scale 9", 2, false},
      {"storedoc", "--date 2026-02-31", 2, false},
      {"storedoc", "--headless --window", 2, false},
      {"storedoc-keyscript", "--help", 0, true},
      {"storedoc-keyscript", "", 2, false},
      {"storedoc-print", "--help", 0, true},
      {"storedoc-print", "", 2, false},
      {"storedoc-print", "-h", 0, true},
      {"storedoc-make-dot", "--help", 0, true},
      {"storedoc-make-ascii-font", "--help", 0, true},
      {"storedoc-glyph-sheet", "--help", 0, true},
      {"storedoc-bench", "--help", 0, true},
      {"storedoc-server-bench", "--help", 0, true},
      {"storedoc-stats-bench", "--help", 0, true},
      {"storedoc-query-bench", "--help", 0, true},
  };
  for (const UsageCase& c : cases) {
    const std::string where = std::string(c.program) + " " + c.arguments;
    const int code = run_command("cd " + dir.path() + " && " + bin_path(c.program) + " " + c.arguments + " >" +
                                 dir.file("out.txt") + " 2>" + dir.file("err.txt"));
    // A failed expectation does not end the loop, so the remaining cases still run; the label
    // tells which one failed.
    EXPECT_EQ(c.exit_code, code) << where;
    const std::vector<uint8_t> out = read_file_bytes(dir.file(c.on_stdout ? "out.txt" : "err.txt"));
    const std::vector<uint8_t> other = read_file_bytes(dir.file(c.on_stdout ? "err.txt" : "out.txt"));
    EXPECT_NE(std::string::npos, std::string(out.begin(), out.end()).find("usage: ")) << where;
    EXPECT_TRUE(other.empty()) << where;
  }
}

// A glyph file that is missing or cut short is named once at start.
TEST(UsageTest, MissingOrDamagedGlyphFileIsNamedAtStart) {
  TempDir dir;
  const std::string install = dir.file("inst");
  ASSERT_EQ(0, run_command(bin_path("storedoc-install") + " " + install + " >/dev/null"));
  // No reinstall is needed between the passes: truncate creates a missing file, so after rm it
  // still leaves a DOT of 1000 bytes.
  for (const char* damage : {"rm ", "truncate -s 1000 "}) {
    ASSERT_EQ(0, run_command(std::string(damage) + install + "/DOT"));
    (void)run_command(bin_path("storedoc") + " --dir " + install + " --headless --virtual-clock --stop-after-script >" +
                      dir.file("out.txt") + " 2>" + dir.file("err.txt"));
    const std::vector<uint8_t> err = read_file_bytes(dir.file("err.txt"));
    // Matches the end of the path and the start of the message, so one check serves both kinds of
    // damage.
    EXPECT_NE(std::string::npos, std::string(err.begin(), err.end()).find("/DOT is")) << damage;
  }
}

}  // namespace
