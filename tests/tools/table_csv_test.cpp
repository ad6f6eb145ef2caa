// The CSV reader and writer shared by the installer and the table tool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/table/csv.h"

namespace {

TEST(TableCsv, ReadsQuotesCommasDoubledQuotesAndLineBreaks) {
  std::vector<CsvRecord> records;
  std::string error;
  ASSERT_TRUE(csv_parse("a,b,c\r\n\"x, y\",\"say \"\"hi\"\"\",\n\n\"two\nlines\",,3", &records, &error)) << error;
  ASSERT_EQ(3u, records.size());
  EXPECT_EQ((CsvRow{"a", "b", "c"}), records[0].cells);
  EXPECT_EQ((CsvRow{"x, y", "say \"hi\"", ""}), records[1].cells);
  EXPECT_EQ((CsvRow{"two\nlines", "", "3"}), records[2].cells);
  EXPECT_EQ(4, records[2].line);
}

TEST(TableCsv, RefusesBrokenQuotesWithTheLine) {
  struct Case {
    const char* text;
    const char* line;
  };
  for (const Case& c : {Case{"a\n\"open,b\n", "line 2"}, Case{"a\nb\n\"x\"y,1\n", "line 3"}}) {
    std::vector<CsvRecord> records;
    std::string error;
    EXPECT_FALSE(csv_parse(c.text, &records, &error)) << c.text;
    EXPECT_NE(std::string::npos, error.find(c.line)) << error;
  }
}

TEST(TableCsv, WrittenLinesReadBackUnchanged) {
  CsvRow row{"plain", "with,comma", "with \"quote\"", "", " padded ", "多行\n文本"};
  std::vector<CsvRecord> records;
  std::string error;
  ASSERT_TRUE(csv_parse(csv_line(row) + csv_line({"x"}), &records, &error)) << error;
  ASSERT_EQ(2u, records.size());
  EXPECT_EQ(row, records[0].cells);
  EXPECT_EQ("plain,\"with,comma\"", csv_line({"plain", "with,comma"}).substr(0, 18));
}

}  // namespace
