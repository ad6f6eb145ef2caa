// The installation is for the user who built it: its directories 0700, its
// settings file and tables 0600.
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
  for (const char* file : {"/STOREDOC.INI", "/CONFIG.DB", "/SYSTEM/CHANFLAG.DB", "/DATA/STORE.DB", "/DATA/INCOSTOR.DB"})
    EXPECT_EQ(0600u, mode_of(install_ + file)) << install_ + file;
}

}  // namespace
