// The pieces of a report line without a table: widths, cells, numbers, dates,
// row numbers, and the cuts of a line too wide for the printer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "report/report_layout.h"
#include "tests/report/report_tables.h"

namespace {

TEST(ReportColumns, WidthByType) {
  struct Case {
    const char* type;
    int32_t width;
  };
  const Case cases[] = {{"A10", 10},   {"A3", 8}, {"A8", 8}, {"A9", 10}, {"A81", 82},
                        {"A200", 200}, {"N", 10}, {"$", 10}, {"S", 10},  {"D", 10}};
  for (const Case& c : cases) EXPECT_EQ(c.width, column_width(c.type)) << c.type;
}

enum class Align { right, centred, left, date };

TEST(ReportCells, AlignedAndClippedToExactlyTheWidth) {
  struct Case {
    Align align;
    const char* text;  // UTF-8
    int32_t width;
    const char* cell;
  };
  const Case cases[] = {
      {Align::right, "1.5", 10, "       1.5"},
      {Align::date, "1995.1.5", 10, "  1995.1.5"},
      {Align::date, "1995.12.25", 10, "1995.12.25"},
      {Align::date, "1.1.1", 10, "    1.1.1 "},
      {Align::centred, "12", 10, "    12    "},
      {Align::centred, "123", 10, "    123   "},
      {Align::left, u8"日期", 10, u8"日期      "},
      {Align::right, u8"名称", 12, u8"        名称"},
      // A text wider than its cell is cut, never in the middle of a character.
      {Align::right, u8"ab北京上海", 7, u8" ab北京"},
      {Align::right, "abcdefghijk", 8, "abcdefgh"},
      {Align::centred, u8"北京上海天津", 9, u8" 北京上海"},
      {Align::date, "", 10, "          "},
  };
  for (const Case& c : cases) {
    char out[64];
    std::string text = to_gb(c.text);
    switch (c.align) {
      case Align::right: cell_right(text.c_str(), c.width, out, sizeof out); break;
      case Align::centred: cell_centred(text.c_str(), c.width, out, sizeof out); break;
      case Align::left: cell_left(text.c_str(), c.width, out, sizeof out); break;
      case Align::date: cell_date(text.c_str(), c.width, out, sizeof out); break;
    }
    EXPECT_EQ(std::string(c.cell), to_utf8(out)) << c.text;
    EXPECT_EQ(static_cast<size_t>(c.width), std::strlen(out)) << c.text;
  }
}

TEST(ReportCells, NumbersInGeneralNotationFittingTheCell) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {1.5, "1.5"},
      {0.25, "0.25"},  // values below 1 keep the general notation, no percent sign
      {0, "0"},
      {-3, "-3"},
      {0.1 + 0.2, "0.3"},
      {1234567890, "1234567890"},
      {12345678901.0, "1.2346e+10"},
      {-12345678901.0, "-1.235e+10"},
      {1e100, "1e+100"},
      {0.0000125, "1.25e-05"},
      {kEngineBlankDouble, ""},
  };
  for (const Case& c : cases) {
    char out[40];
    report_number(c.value, 10, out, sizeof out);
    EXPECT_STREQ(c.text, out) << c.value;
  }
}

TEST(ReportCells, DatesAndRowNumbers) {
  DateValue d;
  ASSERT_EQ(0, date_encode(1, 5, 1995, &d));
  char out[32];
  report_date(d, out, sizeof out);
  EXPECT_STREQ("1995.1.5", out);
  ASSERT_EQ(0, date_encode(12, 25, 1995, &d));
  report_date(d, out, sizeof out);
  EXPECT_STREQ("1995.12.25", out);
  report_date(kEngineBlankDate, out, sizeof out);
  EXPECT_STREQ("", out);

  format_row_number(1, out, sizeof out);
  EXPECT_EQ(u8"┃1   ", to_utf8(out));
  format_row_number(9999, out, sizeof out);
  EXPECT_EQ(u8"┃9999", to_utf8(out));
}

// A top border and a data line of these column widths; the data line's cells
// are filled with a letter each, so that the parts can be read back.
struct Lines {
  std::string top, data;
};
Lines make_lines(const std::vector<int>& widths) {
  Lines l;
  l.top = to_gb(u8"┏━━");
  l.data = to_gb(u8"┃1   ");
  for (size_t i = 0; i < widths.size(); ++i) {
    l.top += to_gb(u8"┳");
    l.data += to_gb(u8"┃");
    for (int b = 0; b < widths[i]; b += 2) l.top += to_gb(u8"━");
    l.data += std::string(static_cast<size_t>(widths[i]), static_cast<char>('a' + i % 26));
  }
  l.top += to_gb(u8"┓");
  l.data += to_gb(u8"┃");
  return l;
}

TEST(ReportSplit, EveryPartFitsAndRepeatsTheRowNumberColumn) {
  struct Case {
    std::vector<int> widths;
    SplitResult result;
    std::vector<int> parts;  // the width of each part
  };
  const Case cases[] = {
      {{8, 12, 10, 10, 10, 10}, SplitResult::fits, {80}},
      {{8, 12, 10, 10, 10, 12}, SplitResult::fits, {82}},
      {{30, 30, 30, 26}, SplitResult::fits, {132}},
      // The scan keeps the last edge as its candidate and never cuts: parts that fit instead.
      {{30, 30, 30, 28}, SplitResult::split, {104, 38}},
      // The stock-out notes' fields 1,3,5,6,7,8,9,12,13: the edge at byte 130 would end the
      // first part at 132 bytes; the scan cuts at 104.
      {{10, 24, 10, 10, 10, 10, 10, 24, 10}, SplitResult::split, {106, 46}},
      {{10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10},
       SplitResult::split,
       {128, 128, 56}},
      // A field of about 120 bytes between others: the scan's second part is too wide.
      {{100, 120, 100}, SplitResult::split, {110, 130, 110}},
      {{122, 122}, SplitResult::split, {132, 132}},  // the scan would cut before the first field
      {{10, 124, 10}, SplitResult::too_wide_field, {}},
      {{100, 100, 100, 100, 100}, SplitResult::too_many_parts, {}},
  };
  for (const Case& c : cases) {
    Lines l = make_lines(c.widths);
    const int32_t width = static_cast<int32_t>(l.top.size());
    SplitPlan plan;
    SplitResult r = plan_split(l.top.c_str(), width, kReportPrintWidth, &plan);
    ASSERT_EQ(c.result, r) << "width " << width;
    if (r == SplitResult::too_wide_field || r == SplitResult::too_many_parts) continue;
    ASSERT_EQ(c.parts.size(), static_cast<size_t>(plan.last_part + 1)) << "width " << width;
    std::string cells;
    for (int p = 0; p <= plan.last_part; ++p) {
      char part[kReportPartBuffer];
      split_part(l.data.c_str(), plan, p, to_gb(u8"┃").c_str(), part, sizeof part);
      std::string s = part;
      char top[kReportPartBuffer];
      split_part(l.top.c_str(), plan, p, to_gb(u8"┓").c_str(), top, sizeof top);
      EXPECT_LE(s.size(), static_cast<size_t>(kReportPrintWidth)) << "width " << width << " part " << p;
      EXPECT_EQ(s.size(), std::strlen(top));
      EXPECT_EQ(static_cast<size_t>(part_width(plan, p, width)), s.size());
      EXPECT_EQ(static_cast<size_t>(c.parts[static_cast<size_t>(p)]), s.size()) << "width " << width << " part " << p;
      // Every part is closed like a whole table and, after the first, begins
      // with the row-number column and the first edge of the unsplit line.
      EXPECT_EQ(to_gb(u8"┓"), std::string(top + std::strlen(top) - 2));
      if (p > 0) {
        EXPECT_EQ(l.data.substr(0, 8), s.substr(0, 8));
        EXPECT_EQ(l.top.substr(0, 8), std::string(top, 8));
      }
      for (char ch : s.substr(p > 0 ? 8 : 6)) {
        if (ch >= 'a' && ch <= 'z') cells += ch;
      }
    }
    // The cells of all parts together are the cells of the line, each once.
    std::string expected;
    for (char ch : l.data.substr(6)) {
      if (ch >= 'a' && ch <= 'z') expected += ch;
    }
    EXPECT_EQ(expected, cells) << "width " << width;
  }
}

}  // namespace
