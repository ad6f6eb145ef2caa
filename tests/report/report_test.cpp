// Screen and printed reports of small tables, read back from their files:
// the layout line by line, paging, the empty table, the refusals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/bios/printer.h"
#include "platform/clock/clock.h"
#include "report/print_report.h"
#include "report/screen_report.h"
#include "tests/report/report_tables.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/screen_text.h"

namespace {

using Lines = std::vector<std::string>;

// The column widths are 4 for the row number, then 8, 12, 10, 10 and 10 bytes. With six left edges
// and the closing one at 2 bytes each, a line takes 68 bytes in GB2312.
const char kTop[] = u8"┏━━┳━━━━┳━━━━━━┳━━━━━┳━━━━━┳━━━━━┓";
const char kLabels[] = u8"┃序号┃    编号┃        名称┃      单价┃   件数   ┃日期      ┃";
const char kSeparator[] = u8"┣━━╋━━━━╋━━━━━━╋━━━━━╋━━━━━╋━━━━━┫";
const char kBottom[] = u8"┗━━┻━━━━┻━━━━━━┻━━━━━┻━━━━━┻━━━━━┛";

// Builds the expected line for goods record i independently of the layout code. It must follow the
// values that make_goods stores. The price needs at most six significant digits up to record 9999
// (14998.5), which is just what %g keeps.
std::string data_row(int i) {
  char row[8], price[16], count[16];
  std::snprintf(row, sizeof row, "%-4d", i);
  std::snprintf(price, sizeof price, "%10g", i * 1.5);
  std::string c = std::to_string(i);
  int rest = 10 - static_cast<int>(c.size());
  // The odd blank goes to the left: "123" leaves 7 blanks, 4 before it and 3 after.
  std::snprintf(count, sizeof count, "%*s%s%*s", (rest + 1) / 2, "", c.c_str(), rest / 2, "");
  std::string code = "G" + std::to_string(i);
  std::string name = u8"商品" + std::to_string(i);
  // Padding counts GB2312 bytes, so 商品 is 4 here although it takes 6 in UTF-8.
  return std::string(u8"┃") + row + u8"┃" + std::string(8 - code.size(), ' ') + code + u8"┃" +
         std::string(12 - (4 + std::to_string(i).size()), ' ') + name + u8"┃" + price + u8"┃" + count +
         u8"┃  1995.1.5┃";
}

class Reports : public ReportTest {
 protected:
  // The file undecoded, for checks on line ends, which file_lines removes.
  std::string bytes(const char* name) {
    auto b = read_file_bytes(dir_.file(name));
    return std::string(b.begin(), b.end());
  }
};

TEST_F(Reports, ScreenReportLinesAndTheirEnds) {
  make_goods(kTmpTable, 2);
  ScreenReport report(kTmpTable, "goods");
  ASSERT_EQ(0, report.report_write(nullptr));
  EXPECT_EQ((Lines{kTop, kLabels, kSeparator, data_row(1), data_row(2), kBottom}),
            file_lines(dir_.file("REPORT_0.FIL")));
  // CR LF after every line but the closing border.
  std::string raw = bytes("REPORT_0.FIL");
  // Six lines but five line feeds: the closing border has none, so the file's last two bytes are
  // its corner character.
  EXPECT_EQ(5u, static_cast<size_t>(std::count(raw.begin(), raw.end(), '\n')));
  EXPECT_NE(std::string::npos, raw.find("\r\n"));
  EXPECT_EQ(to_gb(u8"┛"), raw.substr(raw.size() - 2));
  EXPECT_EQ(0, report.failure());
}

TEST_F(Reports, EmptyTableIsAnEmptyReport) {
  make_goods(kTmpTable, 0);
  {
    // The screen report goes out of scope before the printed one is made, because both use
    // REPORT_0.FIL and a report removes its file when it ends.
    ScreenReport screen(kTmpTable, "goods");
    ASSERT_EQ(0, screen.report_write(nullptr));
    EXPECT_EQ((Lines{kTop, kLabels, kSeparator, kBottom}), file_lines(dir_.file("REPORT_0.FIL")));
    EXPECT_EQ(0, screen.failure());
  }
  PrintReport print(kTmpTable, "goods");
  ASSERT_EQ(0, print.report_write(nullptr));
  // The printed form puts a separator before each row rather than after the labels, so with no
  // rows there is none. Unlike the screen form it ends with CR LF.
  EXPECT_EQ((Lines{kTop, kLabels, kBottom}), file_lines(dir_.file("REPORT_0.FIL")));
  std::string raw = bytes("REPORT_0.FIL");
  EXPECT_EQ("\r\n", raw.substr(raw.size() - 2));
  EXPECT_EQ(0, print.page_count());
  EXPECT_EQ(0, print.failure());
}

// A full page is 19 lines: three of heading, 15 rows and the border. Each page repeats the
// heading, so 16 records give 19 + 3 + 1 + 1 = 24 lines.
TEST_F(Reports, ScreenPagesOfFifteenRows) {
  struct Case {
    int records;
    size_t lines;
  };
  for (const Case c : {Case{15, 19}, Case{16, 24}, Case{30, 38}, Case{31, 43}}) {
    make_goods(kTmpTable, c.records);
    ScreenReport report(kTmpTable, "goods");
    ASSERT_EQ(0, report.report_write(nullptr));
    Lines lines = file_lines(dir_.file("REPORT_0.FIL"));
    ASSERT_EQ(c.lines, lines.size()) << c.records;
    for (size_t page = 0; page * 19 < lines.size(); ++page) {
      const size_t at = page * 19;
      EXPECT_EQ(kTop, lines[at]);
      EXPECT_EQ(kLabels, lines[at + 1]);
      EXPECT_EQ(kSeparator, lines[at + 2]);
      // The last page may be short; its border is then the last line of the file.
      const size_t border = std::min(at + 18, lines.size() - 1);
      EXPECT_EQ(kBottom, lines[border]) << c.records << " page " << page;
      for (size_t l = at + 3; l < border; ++l) EXPECT_EQ(data_row(static_cast<int>(page * 15 + l - at - 2)), lines[l]);
    }
  }
}

// A full page is 43 lines: top, labels, a separator and a data line for each of 20 rows, and the
// border. The page count stays one below the number of pages, so 20 records give 0 and 21 give 1.
TEST_F(Reports, PrintedPagesOfTwentyRowsWithRules) {
  struct Case {
    int records;
    size_t lines;
    int32_t page_count;
  };
  for (const Case c : {Case{1, 5, 0}, Case{20, 43, 0}, Case{21, 48, 1}, Case{40, 86, 1}, Case{41, 91, 2}}) {
    make_goods(kTmpTable, c.records);
    PrintReport report(kTmpTable, "goods");
    ASSERT_EQ(0, report.report_write(nullptr));
    EXPECT_EQ(c.page_count, report.page_count()) << c.records;
    Lines lines = file_lines(dir_.file("REPORT_0.FIL"));
    ASSERT_EQ(c.lines, lines.size()) << c.records;
    for (size_t i = 0; i < lines.size(); ++i) {
      const size_t on_page = i % 43;
      const std::string expected = i == lines.size() - 1 || on_page == 42 ? kBottom
                                   : on_page == 0                         ? kTop
                                   : on_page == 1                         ? kLabels
                                   : on_page % 2 == 0                     ? kSeparator
                                                      : data_row(static_cast<int>((i / 43) * 20 + on_page / 2));
      EXPECT_EQ(expected, lines[i]) << c.records << " line " << i;
    }
  }
}

TEST_F(Reports, TheTenThousandthRecordStopsTheReport) {
  make_goods(kTmpTable, 10000);
  script_keys({'x'});
  ScreenReport report(kTmpTable, "goods");
  EXPECT_EQ(1, report.report_write(nullptr));
  EXPECT_EQ(kErrResultTooLarge, report.failure());
  Lines lines = file_lines(dir_.file("REPORT_0.FIL"));
  ASSERT_FALSE(lines.empty());
  // The report stops right after row 9999, without a closing border. The file can still be read
  // because the report object is alive.
  EXPECT_EQ(data_row(9999), lines.back());
}

// The few hundred bytes of a small report wait in the file's buffer until the
// file is closed; under a file-size limit below them that last write, and so
// the close, fails.
TEST_F(Reports, AReportFileThatCannotBeClosedIsError143) {
  make_goods(kTmpTable, 2);
  // Held open, so that the report's own opening of its tables writes nothing.
  TableHandle held = 0, labels = 0;
  ASSERT_EQ(0, table_open(table_name(kTmpTable), &held, 0, 0));
  ASSERT_EQ(0, table_open(table_name(kEngch), &labels, 0, 0));
  for (bool printed : {false, true}) {
    script_keys({'x'});
    ScreenReport screen(kTmpTable, "goods");
    PrintReport print(kTmpTable, "goods");
    // Both reports exist in each pass but only one is written; the reference picks that one for
    // the failure check.
    Report& report = printed ? static_cast<Report&>(print) : static_cast<Report&>(screen);
    int16_t result = 0;
    {
      // The top border alone takes 68 bytes, so even the smallest write of this report passes 64.
      // The block ends the limit before the results are checked.
      FileSizeLimit full(64);
      result = printed ? print.report_write(nullptr) : screen.report_write(nullptr);
    }
    EXPECT_EQ(1, result) << printed;
    EXPECT_EQ(kErrCannotCloseText, report.failure()) << printed;
  }
  table_close(labels);
  table_close(held);
}

// An A255 column is rounded up to 256 bytes and has a 2-byte edge, hence 258. The leading 8 are
// the row-number column with its edge (6) and the closing edge (2). The limit is inclusive: 720
// passes and 722 is refused.
TEST_F(Reports, LineOfMoreThan720BytesIsRefusedBeforeAnyRecord) {
  struct Case {
    const char* last_type;
    int16_t result;
  };
  // 8 + 258 + 258 + (2 + w): A194 makes 720 bytes, A196 722.
  for (const Case c : {Case{"A194", 0}, Case{"A196", 1}}) {
    make_report_table(kTmpTable, {{"ONEX", "A255", u8"一"}, {"TWOX", "A255", u8"二"}, {"THREEX", c.last_type, u8"三"}},
                      {{A("a"), A("b"), A("c")}});
    script_keys({'x'});
    ScreenReport report(kTmpTable, "wide");
    EXPECT_EQ(c.result, report.report_write(nullptr)) << c.last_type;
    Lines lines = file_lines(dir_.file("REPORT_0.FIL"));
    if (c.result) {
      EXPECT_EQ(kErrTooManyColumns, report.failure());
      // Not even the heading has been written when the line is refused.
      EXPECT_TRUE(lines.empty());
    } else {
      ASSERT_EQ(5u, lines.size());
      // Measured in GB2312, since the box characters take three bytes each in UTF-8 and would give
      // a larger number.
      EXPECT_EQ(720u, to_gb(lines[1]).size());
    }
  }
}

TEST_F(Reports, FilesGoWithTheReport) {
  make_goods(kTmpTable, 3);
  {
    ScreenReport report(kTmpTable, "goods");
    ASSERT_EQ(0, report.report_write(nullptr));
    EXPECT_TRUE(access("REPORT_0.FIL", F_OK) == 0);
  }
  EXPECT_FALSE(access("REPORT_0.FIL", F_OK) == 0);
}

// The notice at the first key the printing reads.
std::string g_notice;
bool g_seen = false;
// Keeps the screen text of the first wait only; the hook stays installed, so g_seen has to be
// reset before each case. The 16 cells hold the eight two-byte characters of the notice.
void take_notice(uint64_t, uint32_t) {
  if (g_seen) return;
  g_seen = true;
  g_notice = to_utf8(screen_text(184, 116, 16, 12));
}

// The four base columns make a line of 56 bytes. Two N columns add 12 each, giving 80; N and A12
// add 12 + 14, giving 82; A30, A30 and A12 add 32 + 32 + 14, giving 134. A line of 80 brings no
// notice, 82 brings it, and 134 is also split, being over 132.
TEST_F(Reports, WideReportsAreNoticedOrSplit) {
  struct Case {
    std::vector<Column> columns;
    int16_t width;
    bool notice;
    int parts;
  };
  const std::vector<Column> base = {
      {"CODEX", "A6", u8"编号"}, {"NAMEX", "A12", u8"名称"}, {"PRICEX", "N", u8"单价"}, {"COUNTX", "N", u8"件数"}};
  auto with = [&](std::vector<Column> more) {
    std::vector<Column> c = base;
    c.insert(c.end(), more.begin(), more.end());
    return c;
  };
  const Case cases[] = {
      {with({{"DAYX", "N", u8"日期"}, {"SUMX", "N", u8"金额"}}), 80, false, 1},
      {with({{"DAYX", "N", u8"日期"}, {"SUMX", "A12", u8"金额"}}), 82, true, 1},
      {with({{"DAYX", "A30", u8"日期"}, {"SUMX", "A30", u8"金额"}, {"MOREX", "A12", u8"备注"}}), 134, true, 2},
  };
  for (const Case& c : cases) {
    std::vector<Value> row;
    for (size_t i = 0; i < c.columns.size(); ++i) row.push_back(c.columns[i].type[0] == 'A' ? A("x") : N(1.5));
    make_report_table(kTmpTable, c.columns, {row});
    bios_printer_set_target(dir_.file("SPOOL.PRN").c_str());
    g_seen = false;
    g_notice.clear();
    // Set before the report is written, so that the first wait of either writing or printing is
    // the one captured.
    clock_set_wait_hook(take_notice);
    PrintReport report(kTmpTable, "wide");
    ASSERT_EQ(0, report.report_write(nullptr));
    EXPECT_EQ(c.width, report.measured_width());
    ASSERT_EQ(c.parts, report.parts()) << c.width;
    if (c.parts > 1) {
      Lines first = file_lines(dir_.file("REPORT_0.FIL"));
      Lines second = file_lines(dir_.file("REPORT_1.FIL"));
      // The second part is a complete table of one row: top, labels, separator, data and border.
      // It repeats the row-number column so that its rows can be matched with the first part.
      ASSERT_EQ(5u, second.size());
      EXPECT_EQ(first[0].substr(0, std::string(u8"┏━━┳").size()), second[0].substr(0, std::string(u8"┏━━┳").size()));
      EXPECT_EQ(0u, second[1].find(u8"┃序号┃"));
      EXPECT_EQ(0u, second[3].find(u8"┃1   ┃"));
      for (const Lines& part : {first, second}) {
        // The 132 limit counts printer bytes, so the UTF-8 line is converted back before it is
        // measured.
        for (const std::string& line : part) EXPECT_LE(to_gb(line).size(), 132u) << line;
      }
    }
    EXPECT_EQ(0, report.report_print());
    clock_set_wait_hook(nullptr);
    // Compares the notice's presence with the expectation, so a case without notice passes whether
    // nothing was captured or some other text was.
    EXPECT_EQ(c.notice, g_notice == u8"请使用宽行打印纸") << c.width << " " << g_notice;
    bios_printer_set_target(nullptr);
  }
}

}  // namespace
