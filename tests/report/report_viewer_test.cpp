// The report reader on files of every shape, and the viewer's moves, counter
// and rows on the screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/speaker/speaker.h"
#include "report/report_reader.h"
#include "report/report_viewer.h"
#include "report/screen_report.h"
#include "screen/window.h"
#include "tests/report/report_tables.h"
#include "tests/support/screen_text.h"

namespace {

std::string line_at(ReportReader& reader, int32_t line) {
  char buffer[kReportReadLine + 1];
  reader.read_line(buffer, reader.line_start(line));
  std::string s(buffer);
  EXPECT_EQ(static_cast<size_t>(kReportReadLine), s.size());
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

class Reader : public ReportTest {};

TEST_F(Reader, LinesOfEveryEndingAndAcrossBlocks) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // A line that ends with its CR as the last byte of the first block, its LF the first of the second.
  std::string across = std::string(8191, 'x') + "\r\nnext\r\n";
  std::string long_text;
  std::vector<std::string> long_lines;
  for (int i = 0; i < 1000; ++i) {
    std::string l = "line " + std::to_string(i);
    long_text += l + "\r\n";
    long_lines.push_back(l);
  }
  long_lines.push_back("");
  const Case cases[] = {
      {"crlf", "one\r\ntwo\r\nthree", {"one", "two", "three"}},
      {"lf", "one\ntwo\nthree\n", {"one", "two", "three", ""}},
      {"tabs", "a\tb\r\n", {"a        b", ""}},
      {"ctrl-z", "one\r\ntwo\x1Athree\r\n", {"one", "two"}},
      {"lone cr", "a\rb\r\n", {"a\rb", ""}},
      {"cr cr lf", "a\r\r\nb\r", {"a\r", "b\r"}},
      {"cr before ctrl-z", "a\r\x1A\nb", {"a\r"}},
      {"across", across, {std::string(8191, 'x').substr(0, kReportReadLine), "next", ""}},
      // A line whose bytes, with a tab among them, run on into the second block.
      {"run across",
       std::string(8100, 'y') + "\n" + std::string(80, 'a') + "\t" + std::string(100, 'b') + "\n",
       {std::string(kReportReadLine, 'y'), std::string(80, 'a') + std::string(8, ' ') + std::string(100, 'b'), ""}},
      {"blocks", long_text, long_lines},
      {"empty", "", {""}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(write_file(dir_.file("REPORT_0.FIL"), std::vector<uint8_t>(c.bytes.begin(), c.bytes.end())));
    ReportReader reader("REPORT_0.FIL");
    ASSERT_EQ(0, reader.reader_open()) << c.name;
    for (;;) {
      ASSERT_EQ(0, reader.load_block());
      reader.index_block();
      if (reader.last_block()) break;
      reader.next_block();
    }
    reader.set_indexed();
    ASSERT_EQ(static_cast<int32_t>(c.lines.size()), reader.line_count()) << c.name;
    // Read backwards too: blocks are loaded as the offsets need them.
    for (int32_t i = reader.line_count() - 1; i >= 0; --i) EXPECT_EQ(c.lines[i], line_at(reader, i)) << c.name << i;
    for (int32_t i = 0; i < reader.line_count(); ++i) EXPECT_EQ(c.lines[i], line_at(reader, i)) << c.name << i;
    EXPECT_EQ(kTextEnd, reader.char_at(reader.line_start(reader.line_count() - 1) + 100000));
    EXPECT_EQ(0, reader.reader_close());
  }
}

TEST_F(Reader, MissingFileIsReported) {
  script_keys({'x'});
  watch_error();
  ReportReader reader("REPORT_0.FIL");
  EXPECT_EQ(1, reader.reader_open());
  EXPECT_EQ(u8"查找文本文件错误", watched_text());
}

// A viewer on the screen report of a goods table, in the browse window.
class Viewer : public ReportTest {
 protected:
  // The screen report of kTmpTable written and loaded into a viewer in the browse window.
  void open_viewer() {
    report_ = std::make_unique<ScreenReport>(kTmpTable, "goods");
    ASSERT_EQ(0, report_->report_write(nullptr));
    window_ = window_create(144, 50, 496, 370, 7, 9);
    ASSERT_EQ(0, window_open(window_));
    output_ = std::make_unique<ScreenOutput>(window_);
    reader_ = std::make_unique<ReportReader>("REPORT_0.FIL");
    viewer_ = std::make_unique<ReportViewer>(output_.get(), reader_.get());
    ASSERT_EQ(0, reader_->reader_open());
    viewer_->set_header_lines(3);
    ASSERT_EQ(0, viewer_->viewer_load());
  }
  void browse(int records, bool wide = false) {
    if (wide) {
      std::vector<Column> columns;
      std::vector<Value> row;
      for (int i = 0; i < 3; ++i) {
        columns.push_back({"WIDE" + std::string(1, static_cast<char>('A' + i)) + "X", "A230", u8"宽"});
        row.push_back(A(u8"北" + std::string(i, 'x')));
      }
      make_report_table(kTmpTable, columns, std::vector<std::vector<Value>>(static_cast<size_t>(records), row));
    } else {
      make_goods(kTmpTable, records);
    }
    ASSERT_NO_FATAL_FAILURE(open_viewer());
    viewer_->draw_page();
  }
  void TearDown() override {
    viewer_.reset();
    reader_.reset();
    output_.reset();
    window_destroy(window_);
    report_.reset();
    ReportTest::TearDown();
  }
  // The counter as the screen shows it.
  std::string counter() { return to_utf8(screen_text(152 + 344, 58, 16, 0)); }
  // Screen row r (1..19) as drawn, in GB2312: plain rows in black, the cursor row in yellow.
  std::string row(int r, bool cursor) { return screen_text(152, 58 + 16 * r, 60, cursor ? 14 : 0); }
  // What a row should show: the cursor's marker (the glyph cell A6BC) or three spaces, then the text.
  static std::string shown(bool cursor, const std::string& utf8) {
    return (cursor ? std::string("\xA6\xBC ") : std::string("   ")) + to_gb(utf8);
  }
  uint64_t beeps() { return speaker_tone_count() / 8; }

  std::unique_ptr<ScreenReport> report_;
  Window* window_ = nullptr;
  std::unique_ptr<ScreenOutput> output_;
  std::unique_ptr<ReportReader> reader_;
  std::unique_ptr<ReportViewer> viewer_;
};

struct Move {
  bool wide;
  int records;
  std::vector<KeyCode> keys;
  int32_t top, cursor, record, offset;
  uint64_t beeps;
};

class ViewerMoves : public Viewer, public ::testing::WithParamInterface<Move> {};

TEST_P(ViewerMoves, EndWhereThePageStructureSays) {
  const Move& m = GetParam();
  browse(m.records, m.wide);
  const uint64_t before = beeps();
  for (KeyCode k : m.keys) viewer_->viewer_key(k);
  EXPECT_EQ(m.top, viewer_->top_line());
  EXPECT_EQ(m.cursor, viewer_->cursor_line());
  EXPECT_EQ(m.record, viewer_->record_of(viewer_->cursor_line()));
  EXPECT_EQ(m.offset, viewer_->horizontal_offset());
  EXPECT_EQ(m.beeps, beeps() - before);
}

std::vector<KeyCode> times(int n, KeyCode k) { return std::vector<KeyCode>(static_cast<size_t>(n), k); }
std::vector<KeyCode> then(std::vector<KeyCode> a, const std::vector<KeyCode>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ViewerMoves,
    ::testing::Values(
        // One page of 15 records.
        Move{false, 15, {}, 0, 3, 1, 0, 0}, Move{false, 15, times(14, kKeyDown), 0, 17, 15, 0, 0},
        Move{false, 15, times(15, kKeyDown), 0, 17, 15, 0, 1}, Move{false, 15, {kKeyUp}, 0, 3, 1, 0, 1},
        Move{false, 15, {kKeyHome}, 0, 3, 1, 0, 1}, Move{false, 15, {kKeyEnd}, 0, 17, 15, 0, 0},
        Move{false, 15, {kKeyPgDn}, 0, 17, 15, 0, 0}, Move{false, 15, {kKeyEnd, kKeyPgUp}, 0, 3, 1, 0, 0},
        Move{false, 15, {kKeyLeft}, 0, 3, 1, 0, 1}, Move{false, 15, {'x'}, 0, 3, 1, 0, 1},
        // Two pages: Down from the last row of page 1 skips the border and the header.
        Move{false, 16, times(15, kKeyDown), 19, 22, 16, 0, 0},
        Move{false, 16, then(times(15, kKeyDown), {kKeyUp}), 0, 17, 15, 0, 0},
        Move{false, 16, {kKeyEnd}, 19, 22, 16, 0, 0}, Move{false, 16, {kKeyEnd, kKeyDown}, 19, 22, 16, 0, 1},
        Move{false, 16, {kKeyEnd, kKeyHome}, 0, 3, 1, 0, 0}, Move{false, 16, {kKeyPgDn}, 19, 22, 16, 0, 0},
        Move{false, 16, {kKeyPgDn, kKeyPgUp}, 0, 3, 1, 0, 0},
        Move{false, 40, {kKeyDown, kKeyDown, kKeyPgDn}, 19, 24, 18, 0, 0},
        Move{false, 40, {kKeyDown, kKeyDown, kKeyPgDn, kKeyPgDn}, 38, 43, 33, 0, 0},
        Move{false, 40, {kKeyDown, kKeyDown, kKeyPgDn, kKeyPgDn, kKeyPgUp}, 19, 24, 18, 0, 0},
        Move{false, 40, {kKeyEnd}, 38, 50, 40, 0, 0},
        // Sideways: a narrow report moves once, a wide one 17 times.
        Move{false, 15, {kKeyRight, kKeyRight}, 0, 3, 1, 1, 1}, Move{true, 3, times(18, kKeyRight), 0, 3, 1, 17, 1},
        Move{true, 3, then(times(17, kKeyRight), times(18, kKeyLeft)), 0, 3, 1, 0, 1}));

TEST_F(Viewer, CounterAndRowsOnTheScreen) {
  browse(16);
  EXPECT_EQ(u8"总计: 1／16     ", counter());
  // 60 cells: three before the text, and the first 56 bytes of the line.
  EXPECT_EQ(shown(false, u8"┏━━┳━━━━┳━━━━━━┳━━━━━┳━━━━━┳") + " ", row(1, false));
  EXPECT_EQ(0u, row(4, true).find(shown(true, u8"┃1   ┃      G1┃")));
  viewer_->viewer_key(kKeyDown);
  EXPECT_EQ(u8"总计: 2／16     ", counter());
  EXPECT_EQ(0u, row(4, false).find(shown(false, u8"┃1   ┃      G1┃")));
  EXPECT_EQ(0u, row(5, true).find(shown(true, u8"┃2   ┃      G2┃")));
  viewer_->viewer_key(kKeyEnd);
  EXPECT_EQ(u8"总计: 16／16    ", counter());
  EXPECT_EQ(0u, row(4, true).find(shown(true, u8"┃16  ┃     G16┃")));
  EXPECT_EQ(0u, row(5, false).find(shown(false, u8"┗━━┻")));
  EXPECT_EQ(std::string(60, ' '), row(6, false));
}

TEST_F(Viewer, MoveWithinThePageRedrawsTwoRowsOnly) {
  browse(15);
  // Paint over a row the move does not touch: it stays painted over.
  window_fill(window_, 0, 16 * 10, 480, 16, 4, 0);
  viewer_->viewer_key(kKeyDown);
  EXPECT_EQ(480 * 16, count_pixels(152, 58 + 16 * 10, 480, 16, 4));
  EXPECT_EQ(0u, row(4, false).find(shown(false, u8"┃1   ┃")));
  EXPECT_EQ(0u, row(5, true).find(shown(true, u8"┃2   ┃")));
}

TEST_F(Viewer, MoveToAnotherPageRedrawsEveryRow) {
  browse(16);
  window_fill(window_, 0, 16 * 10, 480, 16, 4, 0);
  viewer_->viewer_key(kKeyPgDn);
  EXPECT_EQ(0, count_pixels(152, 58 + 16 * 10, 480, 16, 4));
}

TEST_F(Viewer, SidewaysViewStartingInsideACharacterShiftsOneColumn) {
  // The first cell runs from byte 8 to 41: "京" takes bytes 39 and 40, so the
  // view from byte 40 begins with its second byte.
  make_report_table(kTmpTable, {{"NAMEX", "A34", u8"名称"}, {"PRICEX", "N", u8"单价"}}, {{A(u8"北京x"), N(1.5)}});
  ASSERT_NO_FATAL_FAILURE(open_viewer());
  viewer_->viewer_key(kKeyRight);
  EXPECT_EQ(1, viewer_->horizontal_offset());
  EXPECT_EQ(0u, row(1, false).find(shown(false, u8"━┳━━━━━┓"))) << to_utf8(row(1, false));
  EXPECT_EQ(0u, row(4, true).find(shown(true, u8" x┃       1.5┃"))) << to_utf8(row(4, true));
}

TEST_F(Viewer, TitleLongerThan36BytesIsRefused) {
  browse(1);
  script_keys({'x'});
  EXPECT_EQ(0, viewer_->set_title("goods of the year"));
  EXPECT_EQ(u8"    goods of the year", to_utf8(screen_text(152, 58, 21, 0)));
  watch_error();
  EXPECT_EQ(1, viewer_->set_title(std::string(37, 't').c_str()));
  EXPECT_EQ(u8"表头包含的字符串太长", watched_text());
}

}  // namespace
