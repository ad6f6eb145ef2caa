// The installation is for the user who built it: its directories 0700, its
// settings file and tables 0600, and so is every file a run writes from its
// data outside the tables (printouts, results, pictures).
#include <sys/stat.h>

#include "tests/e2e/stock_support.h"

namespace {

mode_t mode_of(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 01000;
}

class InstallationModes : public StockRun {};

TEST_F(InstallationModes, DirectoriesAndTablesAreForTheOwnerOnly) {
  for (const char* dir : {"", "/SYSTEM", "/CODE", "/DATA", "/FLOPPY"})
    EXPECT_EQ(0700u, mode_of(install_ + dir)) << install_ + dir;
  for (const char* file :
       {"/STOREDOC.INI", "/STOREDOC.LAY", "/CONFIG.DB", "/SYSTEM/CHANFLAG.DB", "/DATA/STORE.DB", "/DATA/INCOSTOR.DB"})
    EXPECT_EQ(0600u, mode_of(install_ + file)) << install_ + file;
}

TEST_F(InstallationModes, FilesWrittenFromTheDataHaveTheTablesMode) {
  ASSERT_EQ(0, run_command(bin_path("storedoc-install") + " " + install_ + ".query --tour query >/dev/null"));
  const std::string out = install_ + ".out";
  const std::string results = out + "/results", shots = out + "/shots";
  ASSERT_EQ(0, run_command("mkdir -p " + shots));
  ASSERT_EQ(0, run_command("umask 022; " + bin_path("storedoc") + " --dir " + install_ +
                           ".query --headless --virtual-clock --date 2026-12-22 --stop-after-script --results " +
                           results + " --record " + out + "/run.gif --screenshot " + out + "/last.png --screenshots " +
                           shots + " --printer " + out + "/paper.prn 2>/dev/null"));
  // The printout's PDF is written beside the spool --printer names.
  for (const char* file :
       {"/results/query-0000.csv", "/run.gif", "/last.png", "/shots/key-0000.png", "/paper.prn", "/PRINTER.PDF"})
    EXPECT_EQ(0600u, mode_of(out + file)) << file;
}

}  // namespace
