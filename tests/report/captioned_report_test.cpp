// Reports with a caption block in place of their top border: the pages they
// make on the screen and on paper, and the widths a printer cannot take.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "report/print_report.h"
#include "report/report_reader.h"
#include "report/report_viewer.h"
#include "report/screen_report.h"
#include "tests/report/report_tables.h"

namespace {

using Lines = std::vector<std::string>;

// Captions as wide as the goods report (68 bytes): two groups meeting at byte 30.
std::string run(int n) {
  // Each box character is three bytes here in UTF-8 but two once to_gb has converted it, so n
  // counts characters and the printed width is 2n bytes.
  std::string s;
  for (int i = 0; i < n; ++i) s += u8"━";
  return s;
}
// In GB bytes this is 2 + 28 + 2 + 34 + 2 = 68, which puts the middle corner at byte 30. The next
// line must put its middle bar there too: 2 + 22 spaces + 4 + 2 spaces = 30.
const std::string kCaption1 = u8"┏" + run(14) + u8"┳" + run(17) + u8"┓";
const std::string kCaption2 = u8"┃" + std::string(22, ' ') + u8"本期  ┃" + std::string(28, ' ') + u8"上期  ┃";
const std::string kCaption3 = u8"┣━━╋━━━━╋━━━━━━╋━━━━━╋━━━━━╋━━━━━┫";
const char kLabels[] = u8"┃序号┃    编号┃        名称┃      单价┃   件数   ┃日期      ┃";
const char kSeparator[] = u8"┣━━╋━━━━╋━━━━━━╋━━━━━╋━━━━━╋━━━━━┫";
const char kBottom[] = u8"┗━━┻━━━━┻━━━━━━┻━━━━━┻━━━━━┻━━━━━┛";

// Builds the block in the encoding of the report file. The width is checked after conversion,
// because the same 34 box characters are 102 bytes in UTF-8, and the copy takes one byte more than
// the text for its terminator.
CaptionBlock captions() {
  CaptionBlock c{};
  const std::string lines[3] = {kCaption1, kCaption2, kCaption3};
  for (int i = 0; i < 3; ++i) {
    std::string gb = to_gb(lines[i]);
    EXPECT_EQ(68u, gb.size());
    std::memcpy(c.lines[i], gb.c_str(), gb.size() + 1);
  }
  return c;
}

class Captioned : public ReportTest {};

TEST_F(Captioned, ScreenPagesOfThirteenRowsUnderFiveHeaderLines) {
  make_goods(kTmpTable, 14);
  ScreenReport report(kTmpTable, "goods");
  const CaptionBlock c = captions();
  ASSERT_EQ(0, report.report_write(&c));
  Lines lines = file_lines(dir_.file("REPORT_0.FIL"));
  // Page 1 is 5 header lines, 13 rows and the bottom border, 19 lines in all. Record 14 alone
  // makes page 2: 5 + 1 + 1 = 7.
  ASSERT_EQ(19u + 7u, lines.size());
  for (size_t page : {0u, 19u}) {
    EXPECT_EQ(kCaption1, lines[page]);
    EXPECT_EQ(kCaption2, lines[page + 1]);
    EXPECT_EQ(kCaption3, lines[page + 2]);
    EXPECT_EQ(kLabels, lines[page + 3]);
    EXPECT_EQ(kSeparator, lines[page + 4]);
  }
  // A find result of 0 means the line begins with this text, so the record number is checked
  // without spelling out the whole row.
  EXPECT_EQ(0u, lines[5].find(u8"┃1   ┃"));
  EXPECT_EQ(0u, lines[17].find(u8"┃13  ┃"));
  EXPECT_EQ(kBottom, lines[18]);
  EXPECT_EQ(0u, lines[24].find(u8"┃14  ┃"));
  EXPECT_EQ(kBottom, lines[25]);
}

TEST_F(Captioned, ViewerCountsThirteenRowsAPage) {
  make_goods(kTmpTable, 14);
  ScreenReport report(kTmpTable, "goods");
  const CaptionBlock c = captions();
  ASSERT_EQ(0, report.report_write(&c));
  Window* window = window_create(144, 50, 496, 370, 7, 9);
  {
    // The inner block ends the viewer, reader and output before the window they were given is
    // destroyed.
    ScreenOutput output(window);
    ReportReader reader("REPORT_0.FIL");
    ReportViewer viewer(&output, &reader);
    ASSERT_EQ(0, reader.reader_open());
    // Three caption lines, the labels and the separator make five. This is set before viewer_load,
    // and the totals and cursor lines below rest on it.
    viewer.set_header_lines(5);
    ASSERT_EQ(0, viewer.viewer_load());
    EXPECT_EQ(14, viewer.record_total());
    EXPECT_EQ(5, viewer.cursor_line());
    EXPECT_EQ(1, viewer.record_of(viewer.cursor_line()));
    for (int i = 0; i < 12; ++i) viewer.viewer_key(kKeyDown);
    EXPECT_EQ(13, viewer.record_of(viewer.cursor_line()));
    viewer.viewer_key(kKeyDown);  // past the border and the five header lines of page 2
    EXPECT_EQ(19, viewer.top_line());
    EXPECT_EQ(24, viewer.cursor_line());
    EXPECT_EQ(14, viewer.record_of(viewer.cursor_line()));
    // Going up from the first row of page 2 skips its header and the border of page 1, and brings
    // the whole earlier page back, not a single line.
    viewer.viewer_key(kKeyUp);
    EXPECT_EQ(0, viewer.top_line());
    EXPECT_EQ(17, viewer.cursor_line());
    reader.reader_close();
  }
  window_destroy(window);
}

TEST_F(Captioned, PrintedPagesOfNineteenRows) {
  make_goods(kTmpTable, 20);
  PrintReport report(kTmpTable, "goods");
  const CaptionBlock c = captions();
  ASSERT_EQ(0, report.report_write(&c));
  EXPECT_EQ(68, report.measured_width());
  // The count is the index of the last page, so two pages give 1.
  EXPECT_EQ(1, report.page_count());
  Lines lines = file_lines(dir_.file("REPORT_0.FIL"));
  // Printed rows stand two lines apart: 5 header lines, 19 rows with 18 lines between them and the
  // border make 43. Row 19 is thus at 5 + 2 * 18 = 41.
  ASSERT_EQ(43u + 7u, lines.size());
  EXPECT_EQ(kCaption1, lines[0]);
  EXPECT_EQ(kLabels, lines[3]);
  EXPECT_EQ(kSeparator, lines[4]);
  EXPECT_EQ(0u, lines[41].find(u8"┃19  ┃"));
  EXPECT_EQ(kBottom, lines[42]);
  EXPECT_EQ(kCaption1, lines[43]);
  EXPECT_EQ(0u, lines[48].find(u8"┃20  ┃"));
  EXPECT_EQ(kBottom, lines[49]);
  // The closing border of a captioned report has no line end.
  auto raw = read_file_bytes(dir_.file("REPORT_0.FIL"));
  EXPECT_EQ(to_gb(u8"┛"), std::string(raw.end() - 2, raw.end()));
}

TEST_F(Captioned, TablesThePrinterCannotTakeAreRefused) {
  struct Case {
    std::vector<std::string> types;
    int16_t result;
  };
  const Case cases[] = {
      {{"A100", "A100", "A100", "A100"}, 0},          // four parts
      {{"A100", "A100", "A100", "A100", "A100"}, 1},  // five parts
      {{"A8", "A130"}, 1},                            // a field wider than any part
  };
  for (const Case& c : cases) {
    std::vector<Column> columns;
    std::vector<Value> row;
    for (size_t i = 0; i < c.types.size(); ++i) {
      columns.push_back({"FIELD" + std::string(1, static_cast<char>('A' + i)) + "X", c.types[i], u8"栏"});
      row.push_back(A("v"));
    }
    make_report_table(kTmpTable, columns, {row});
    script_keys({'x'});
    watch_error();
    PrintReport report(kTmpTable, "wide");
    // The column count names a failing case, as it differs in all three: 4, 5 and 2.
    EXPECT_EQ(c.result, report.report_write(nullptr)) << c.types.size();
    if (c.result) {
      EXPECT_EQ(kErrTooManyColumns, report.failure());
      EXPECT_EQ(u8"需要打印的数据表项目太多", watched_text());
      // A refusal must leave no bytes in the report file, besides returning 1 and showing its
      // message.
      EXPECT_FALSE(read_file_bytes(dir_.file("REPORT_0.FIL")).size() > 0);
    } else {
      EXPECT_EQ(4, report.parts());
    }
  }
}

}  // namespace
