// storedoc-table report: the same layout as the system's own report, in UTF-8.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "report/print_report.h"
#include "report/screen_report.h"
#include "tests/report/report_tables.h"

namespace {

// Binary mode keeps line ends and bytes as written, so the comparison is exact. A file that cannot
// be opened gives an empty string.
std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The last line gets its "\n" too, as the tool's output must have.
std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

TEST_F(InstallationTest, ToolWritesTheSystemsReportInUtf8) {
  std::string screen, printed;
  {
    ScreenReport report(kStore, "STORE");
    ASSERT_EQ(0, report.report_write(nullptr));
    screen = joined(file_lines("REPORT_0.FIL"));
  }
  {
    PrintReport report(kStore, "STORE");
    ASSERT_EQ(0, report.report_write(nullptr));
    // With one part the separator between parts would go untested.
    ASSERT_GT(report.parts(), 1);
    for (int part = 0; part < report.parts(); ++part) {
      // The blank line stands between parts: none comes before part 0.
      if (part) printed += "\n";
      printed += joined(file_lines(report.file_name(part)));
    }
  }
  const std::string tool = bin_path("storedoc-table") + " report " + install_ + "/DATA/STORE";
  ASSERT_EQ(0, run_command(tool + " > " + dir_.file("screen.txt")));
  EXPECT_EQ(screen, read_all(dir_.file("screen.txt")));
  ASSERT_EQ(0, run_command(tool + " --print > " + dir_.file("print.txt")));
  EXPECT_EQ(printed, read_all(dir_.file("print.txt")));
  // Two empty texts would also compare equal above, so a piece of the heading must really be
  // there.
  EXPECT_NE(std::string::npos, screen.find(u8"┃序号┃商品编号┃"));
}

TEST_F(InstallationTest, ToolRefusesWhatItCannotReport) {
  struct Case {
    std::string args;
    int status;
    const char* says;
  };
  // Status 1 stands for a store that cannot be reported, 2 for a wrong command line.
  const Case cases[] = {
      {"report " + install_ + "/DATA/NOSUCH", 1, "cannot read"},
      {"report /tmp/NOSUCH", 1, "not in an installation"},
      {"report " + install_ + "/DATA/STORE --wide", 2, "usage"},
  };
  for (const Case& c : cases) {
    const std::string err = dir_.file("err.txt");
    // Standard output is dropped, so the message must arrive on standard error to be found.
    EXPECT_EQ(c.status, run_command(bin_path("storedoc-table") + " " + c.args + " > /dev/null 2> " + err)) << c.args;
    EXPECT_NE(std::string::npos, read_all(err).find(c.says)) << c.args << ": " << read_all(err);
  }
}

}  // namespace
