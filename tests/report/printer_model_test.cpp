// The printer model: what the byte stream puts on paper.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/report/report_tables.h"
#include "tools/print/printer_model.h"

namespace {

// Passes the length along with the bytes, so the model doesn't depend on a terminator.
Printout model(const std::string& bytes) {
  return model_printout(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(PrinterModel, PagesAndLinesAsOnPaper) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::vector<std::string>> pages;  // UTF-8 lines
    int columns;
  };
  // The columns value is the paper chosen for the whole printout: 81 characters in a line already
  // need the 132-column width, and the 133rd goes on to a new line. A form feed at the end closes
  // its page without adding another, while two in a row leave an empty sheet. The tab moves to
  // column 8, hence seven spaces after the "a".
  const Case cases[] = {
      {"lines", "ab\ncd\n", {{"ab", "cd"}}, 80},
      {"no last line feed", "ab\ncd", {{"ab", "cd"}}, 80},
      {"form feeds", "a\n\fb\n\f", {{"a"}, {"b"}}, 80},
      {"blank sheet", "a\n\f\f", {{"a"}, {}}, 80},
      {"tab", "a\tb\n", {{"a       b"}}, 80},
      {"carriage return prints over", "abc\rX\n", {{"Xbc"}}, 80},
      {"gb2312", to_gb(u8"北京 ┃1\n"), {{u8"北京 ┃1"}}, 80},
      {"commands out of the text", "  `@D_`" + to_gb(u8"青禾") + "`@A\n`=`\n`@D>`T`@A\n", {{u8"  青禾", "", "T"}}, 80},
      {"other controls print nothing", std::string("a\x01\x1b") + "b\n", {{"ab"}}, 80},
      {"wide paper", std::string(81, 'x') + "\n", {{std::string(81, 'x')}}, 132},
      {"end of the carriage", std::string(133, 'y') + "\n", {{std::string(132, 'y'), "y"}}, 132},
  };
  for (const Case& c : cases) {
    Printout p = model(c.bytes);
    EXPECT_EQ(c.columns, p.columns) << c.name;
    // The page count must agree before the loop uses the expected index on the model's pages.
    ASSERT_EQ(c.pages.size(), p.pages.size()) << c.name;
    for (size_t i = 0; i < p.pages.size(); ++i) EXPECT_EQ(c.pages[i], page_text(p.pages[i])) << c.name;
  }
}

TEST(PrinterModel, LargeTypeTakesTwiceTheColumnsUntilTheLineEndCommand) {
  // The two leading spaces and the commands yield no entries in chars, so the first line has
  // three. Large GB characters take 4 columns instead of 2, which puts them at columns 2 and 6 and
  // the x at 10. In the title line a large ASCII letter takes 2.
  Printout p = model("  `@D_`" + to_gb(u8"青禾") + "`@A" + "x\n`=`\n" + "`@D>`ab\ncd\n");
  ASSERT_EQ(1u, p.pages.size());
  const auto& lines = p.pages[0].lines;
  ASSERT_EQ(4u, lines.size());
  EXPECT_EQ(PrintedStyle::organisation, lines[0].style);
  ASSERT_EQ(3u, lines[0].chars.size());
  EXPECT_EQ(2, lines[0].chars[0].column);
  EXPECT_EQ(4, lines[0].chars[0].columns);
  EXPECT_TRUE(lines[0].chars[0].large);
  EXPECT_EQ(6, lines[0].chars[1].column);
  EXPECT_EQ(10, lines[0].chars[2].column);  // after the line-end command, normal type again
  EXPECT_FALSE(lines[0].chars[2].large);
  EXPECT_EQ(PrintedStyle::rule, lines[1].style);
  EXPECT_EQ(PrintedStyle::title, lines[2].style);
  EXPECT_EQ(2, lines[2].chars[0].columns);
  // A line feed ends the large type too.
  EXPECT_FALSE(lines[3].chars[0].large);
}

TEST(PrinterModel, SheetEndsByItselfAfter66Lines) {
  std::string bytes;
  // Seventy lines split into 66 and 4, and the closing form feed adds no third page.
  for (int i = 0; i < 70; ++i) bytes += "l" + std::to_string(i) + "\n";
  Printout p = model(bytes + "\f");
  ASSERT_EQ(2u, p.pages.size());
  EXPECT_EQ(66u, p.pages[0].lines.size());
  EXPECT_EQ(4u, p.pages[1].lines.size());
  // A form feed right at the top of a sheet the printer began by itself skips nothing.
  Printout q = model(std::string(66, '\n') + "\fx\n");
  // The 66 line feeds have already begun sheet 2, so the x lands there and not on a third sheet.
  ASSERT_EQ(2u, q.pages.size());
  EXPECT_EQ(std::vector<std::string>{"x"}, page_text(q.pages[1]));
}

}  // namespace
