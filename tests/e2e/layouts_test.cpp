// The installation names the layout of each of its tables, which the program
// then holds every table it opens to (the tours run with it).
#include <filesystem>

#include "tests/e2e/stock_support.h"

namespace {

class Layouts : public StockRun {};

TEST_F(Layouts, InstallationNamesEveryTableWithItsFields) {
  const std::vector<uint8_t> bytes = read_file_bytes(install_ + "/STOREDOC.LAY");
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(std::string::npos, text.find("\nDATA/INCOSTOR INNOTENO:A10 GOODSNO:A8 "));
  EXPECT_NE(std::string::npos, text.find("\nDATA/OUPTSTOR OUTNOTENO:A10 GOODSNO:A8 GOODNAME:A24 "));
  EXPECT_NE(std::string::npos, text.find("\nCONFIG "));
  size_t lines = 0, sources = 0;
  for (char c : text) lines += c == '\n';
  for (const auto& entry : std::filesystem::directory_iterator(source_path("data/tables")))
    sources += entry.path().extension() == ".tbl";
  EXPECT_EQ(sources + 1, lines);  // the comment, then one line per table source
}

}  // namespace
