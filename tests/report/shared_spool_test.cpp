// One spool for several programs: each printout reaches it whole, never mixed
// with another program's. The programs are forked processes printing at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/bios/printer.h"
#include "tests/support/fixture.h"

namespace {

constexpr int kPrinters = 4;
constexpr size_t kJobBytes = 64 * 1024;  // many times the buffers of a file

TEST(SharedSpool, PrintoutsOfProgramsAtOnceStayWhole) {
  TempDir dir;
  const std::string spool = dir.file("PRINTER.PRN");
  std::vector<pid_t> children;
  for (int p = 0; p < kPrinters; ++p) {
    pid_t pid = ::fork();
    if (pid == 0) {
      bios_printer_set_target(spool.c_str());
      for (int job = 0; job < 2; ++job) {
        for (size_t i = 0; i < kJobBytes; ++i) bios_printer_send(static_cast<uint8_t>('A' + 2 * p + job));
        bios_printer_end_job();
      }
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) ::waitpid(pid, nullptr, 0);
  std::vector<uint8_t> bytes = read_file_bytes(spool);
  ASSERT_EQ(kPrinters * 2 * kJobBytes, bytes.size());
  std::string order;
  for (size_t at = 0; at < bytes.size(); at += kJobBytes) {
    for (size_t i = at; i < at + kJobBytes; ++i) ASSERT_EQ(bytes[at], bytes[i]) << "a printout broken at byte " << i;
    order += static_cast<char>(bytes[at]);
  }
  // Every printout once, and each program's in the order it printed them.
  for (int p = 0; p < kPrinters; ++p) {
    const size_t first = order.find(static_cast<char>('A' + 2 * p));
    const size_t second = order.find(static_cast<char>('A' + 2 * p + 1));
    ASSERT_NE(std::string::npos, first) << order;
    ASSERT_NE(std::string::npos, second) << order;
    EXPECT_LT(first, second) << order;
  }
}

}  // namespace
