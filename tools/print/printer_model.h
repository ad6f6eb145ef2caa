// A model of the printer on the parallel port: it turns the byte stream the
// program sends (the spool file) into pages as the printer would put them on
// paper. Line feeds end lines, form feeds end pages (and a page ends by itself
// after 66 lines), tabs go to the next multiple of 8, a carriage return goes
// back to the first column. GB2312 pairs are one character of two columns. The
// printer's in-band commands are taken out of the text: "`@D_`" prints the rest
// of the line (up to "`@A") in large type, as the organisation line; "`@D>`"
// the same for the title line; a line of only "`=`" is printed as a rule. The
// carriage takes 132 columns (longer lines go on to the next line); a printout
// whose lines all fit 80 columns is on narrow paper.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kModelWideColumns = 132;
constexpr int kModelNarrowColumns = 80;
constexpr int kModelPageLines = 66;

enum class PrintedStyle : uint8_t { normal, organisation, title, rule };

struct PrintedChar {
  int column = 0;   // first column it takes
  int columns = 1;  // 1 or 2, doubled in large type
  bool large = false;
  std::string text;  // UTF-8
};

struct PrintedLine {
  PrintedStyle style = PrintedStyle::normal;
  std::vector<PrintedChar> chars;  // in column order
};

struct PrintedPage {
  std::vector<PrintedLine> lines;
};

struct Printout {
  int columns = kModelNarrowColumns;
  std::vector<PrintedPage> pages;
};

Printout model_printout(const uint8_t* bytes, size_t size);

// The text of a page as lines of UTF-8, characters at their columns (spaces
// between), rules as empty lines: what a reader of the page sees.
std::vector<std::string> page_text(const PrintedPage& page);
// True for the box-drawing characters (U+2500..U+257F), which the PDF draws as lines.
bool is_box_drawing(const std::string& utf8);
