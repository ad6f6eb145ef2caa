// The stock of a real installation printed: the spool read by the printer
// model, its PDF read back with pdftotext page by page against the spool, and
// looked at as a picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/bios/printer.h"
#include "report/print_report.h"
#include "tests/report/report_tables.h"
#include "tools/print/printer_model.h"

namespace {

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The characters a reader finds on a page: everything but spaces, line ends
// and the box lines.
std::string readable(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    const std::string ch = utf8.substr(i, n);
    i += n;
    if (ch == " " || ch == "\n" || ch == "\f" || ch == "\r" || ch == "\t" || ch == u8"　" || is_box_drawing(ch))
      continue;
    out += ch;
  }
  return out;
}

// The spool's page as text: its commands taken out, decoded.
std::string spool_page_text(std::string gb) {
  for (const char* command : {"`@D_`", "`@D>`", "`@A", "`=`"}) {
    for (size_t at; (at = gb.find(command)) != std::string::npos;) gb.erase(at, std::strlen(command));
  }
  return to_utf8(gb);
}

std::vector<std::string> split_pages(const std::string& spool) {
  std::vector<std::string> pages;
  size_t from = 0;
  for (size_t at; (at = spool.find('\f', from)) != std::string::npos; from = at + 1)
    pages.push_back(spool.substr(from, at - from));
  return pages;
}

std::vector<std::string> split_lines(const std::string& page) {
  std::vector<std::string> lines;
  std::stringstream in(page);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// A picture of a page as grey levels (PGM).
struct Grey {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  // The longest run of dark pixels along a row.
  int longest_dark_run() const {
    int best = 0;
    for (int y = 0; y < height; ++y) {
      int run = 0;
      for (int x = 0; x < width; ++x) {
        run = pixels[static_cast<size_t>(y * width + x)] < 128 ? run + 1 : 0;
        if (run > best) best = run;
      }
    }
    return best;
  }
};

Grey read_pgm(const std::string& path) {
  Grey g;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int max = 0;
  in >> magic >> g.width >> g.height >> max;
  in.get();
  if (magic != "P5" || g.width <= 0 || g.height <= 0) return Grey{};
  g.pixels.resize(static_cast<size_t>(g.width * g.height));
  in.read(reinterpret_cast<char*>(g.pixels.data()), static_cast<std::streamsize>(g.pixels.size()));
  return g;
}

TEST_F(InstallationTest, PrintedStockAsPdfPageByPage) {
  const std::string spool = dir_.file("PRINTER.PRN");
  bios_printer_set_target(spool.c_str());
  int32_t pages_per_part = 0;
  int parts = 0;
  {
    PrintReport report(kStore, "库存表");
    ASSERT_EQ(0, report.report_print());
    pages_per_part = report.page_count() + 1;
    parts = report.parts();
  }
  bios_printer_set_target(nullptr);
  const std::string bytes = read_all(spool);
  const std::vector<std::string> pages = split_pages(bytes);
  ASSERT_GT(parts, 1);  // the stock is wider than a printer line
  ASSERT_GT(pages_per_part, 1);
  ASSERT_EQ(static_cast<size_t>(parts * pages_per_part), pages.size());

  // Every page: the heading (or four empty lines), 43 report lines and one
  // line feed, the footer (or four empty lines).
  for (size_t p = 0; p < pages.size(); ++p) {
    const std::vector<std::string> lines = split_lines(pages[p]);
    const bool first_part = p < static_cast<size_t>(pages_per_part);
    ASSERT_EQ(first_part ? 3u + 44u + 4u : 4u + 44u + 4u, lines.size()) << "page " << p;
    const size_t body = first_part ? 3 : 4;
    EXPECT_EQ(0u, to_utf8(lines[body]).find(u8"┏━━┳")) << "page " << p;
    EXPECT_EQ(0u, to_utf8(lines[body + 1]).find(u8"┃序号┃")) << "page " << p;
    const bool full = p % static_cast<size_t>(pages_per_part) + 1 < static_cast<size_t>(pages_per_part);
    if (full) {
      EXPECT_EQ(0u, to_utf8(lines[body + 42]).find(u8"┗━━┻")) << "page " << p;
    }
    for (const std::string& l : lines) EXPECT_LE(l.size(), 132u) << "page " << p;
    if (first_part) {
      EXPECT_NE(std::string::npos, pages[p].find("`@D_`" + to_gb(u8"杭州西湖文具家电批发有限公司") + "`@A"));
      EXPECT_NE(std::string::npos, lines[2].find("`@D>`" + to_gb(u8"库存表") + "`@A"));
      EXPECT_NE(std::string::npos, lines.back().find(to_gb(u8"第   " + std::to_string(p + 1) + u8"   页")));
    }
  }

  const std::string pdf = dir_.file("PRINTER.PDF");
  ASSERT_EQ(0, run_command(bin_path("storedoc-print") + " " + spool + " " + pdf));
  ASSERT_EQ(0, run_command("pdfinfo " + pdf + " > " + dir_.file("info.txt")));
  EXPECT_NE(std::string::npos,
            read_all(dir_.file("info.txt")).find("Pages:           " + std::to_string(pages.size())));
  // 132 columns: A4 lying across.
  EXPECT_NE(std::string::npos, read_all(dir_.file("info.txt")).find("Page size:       841.89 x 595.276 pts (A4)"));
  for (size_t p = 0; p < pages.size(); ++p) {
    const std::string text = dir_.file("page.txt");
    const std::string n = std::to_string(p + 1);
    ASSERT_EQ(0, run_command("pdftotext -layout -f " + n + " -l " + n + " " + pdf + " " + text));
    const std::string found = readable(read_all(text));
    EXPECT_EQ(readable(spool_page_text(pages[p])), found) << "page " << n;
    if (p == 0) {
      EXPECT_NE(std::string::npos, found.find(u8"杭州西湖文具家电批发有限公司"));
      EXPECT_NE(std::string::npos, found.find(u8"库存表"));
      EXPECT_NE(std::string::npos, found.find(u8"商品编号"));
    }
  }

  // The first page as a picture: the box lines of a table row join into one
  // line across the table (at 50 dpi a 132-column page is about 650 pixels wide).
  ASSERT_EQ(0, run_command("pdftoppm -gray -r 50 -f 1 -l 1 " + pdf + " " + dir_.file("page")));
  Grey picture = read_pgm(dir_.file("page-1.pgm"));
  ASSERT_GT(picture.width, 0);
  EXPECT_GT(picture.longest_dark_run(), picture.width * 3 / 4);
  if (const char* shots = std::getenv("STOREDOC_SHOTS")) {
    run_command("pdftoppm -png -r 80 -f 1 -l 2 " + pdf + " " + std::string(shots) + "/printed-stock");
    run_command("cp " + pdf + " " + std::string(shots) + "/printed-stock.pdf");
  }
}

// The paper of a printout: A4 upright for 80 columns, across for wider ones,
// Letter when asked for; every column and line on the sheet.
TEST(PrintPaper, NarrowUprightWideAcrossLetterWhenAsked) {
  TempDir dir;
  const std::string narrow = dir.file("narrow.prn"), wide = dir.file("wide.prn");
  {
    std::ofstream n(narrow, std::ios::binary), w(wide, std::ios::binary);
    for (int i = 0; i < 66; ++i) n << std::string(80, 'N') << "\n";
    for (int i = 0; i < 66; ++i) w << std::string(132, 'W') << "\n";
  }
  const struct {
    const std::string* spool;
    const char* paper;
    const char* size;
  } cases[] = {{&narrow, "", "595.276 x 841.89 pts (A4)"},
               {&wide, "", "841.89 x 595.276 pts (A4)"},
               {&narrow, "--paper Letter ", "612 x 792 pts (letter)"},
               {&wide, "--paper letter ", "792 x 612 pts (letter)"}};
  for (const auto& c : cases) {
    const std::string pdf = dir.file("out.pdf"), text = dir.file("out.txt");
    ASSERT_EQ(0, run_command(bin_path("storedoc-print") + " " + c.paper + *c.spool + " " + pdf)) << c.size;
    ASSERT_EQ(0, run_command("pdfinfo " + pdf + " > " + dir.file("info.txt")));
    EXPECT_NE(std::string::npos, read_all(dir.file("info.txt")).find(std::string("Page size:       ") + c.size))
        << read_all(dir.file("info.txt"));
    // One sheet holds all 66 lines, each whole.
    EXPECT_NE(std::string::npos, read_all(dir.file("info.txt")).find("Pages:           1")) << c.size;
    ASSERT_EQ(0, run_command("pdftotext -layout " + pdf + " " + text));
    const std::string found = readable(read_all(text));
    EXPECT_EQ(66u * (c.spool == &narrow ? 80u : 132u), found.size()) << c.size;
  }
  EXPECT_EQ(2, run_command(bin_path("storedoc-print") + " --paper A5 " + narrow + " " + dir.file("out.pdf") +
                           " 2>/dev/null"));
}

}  // namespace
