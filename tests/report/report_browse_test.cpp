// Browsing whole reports: a report of 9999 records with the memory it takes,
// and the viewer on the stock of a real installation, as the user sees it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/bios/printer.h"
#include "platform/clock/clock.h"
#include "platform/dos/settings.h"
#include "platform/host/host.h"
#include "platform/vga/vga.h"
#include "report/report_reader.h"
#include "report/report_viewer.h"
#include "report/screen_report.h"
#include "screen/desktop.h"
#include "tests/report/report_tables.h"
#include "tests/support/screen_text.h"

// Live and peak bytes of the heap, for the browse's memory bound.
namespace {
std::atomic<size_t> g_live{0};
std::atomic<size_t> g_peak{0};
constexpr size_t kHeader = 16;

void* counted_alloc(size_t n) {
  void* p = std::malloc(n + kHeader);
  if (!p) return nullptr;
  *static_cast<size_t*>(p) = n;
  size_t live = g_live += n;
  size_t peak = g_peak.load();
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
  return static_cast<char*>(p) + kHeader;
}
void counted_free(void* p) {
  if (!p) return;
  char* block = static_cast<char*>(p) - kHeader;
  g_live -= *reinterpret_cast<size_t*>(block);
  std::free(block);
}
}  // namespace

void* operator new(size_t n) {
  void* p = counted_alloc(n);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return counted_alloc(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return counted_alloc(n); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, size_t) noexcept { counted_free(p); }
void operator delete[](void* p, size_t) noexcept { counted_free(p); }

namespace {

class Browse : public ReportTest {};

TEST_F(Browse, NineThousandNineHundredNinetyNineRecordsWithOneBlockAndTheLineIndex) {
  make_goods(kTmpTable, 9999);
  ScreenReport report(kTmpTable, "goods");
  ASSERT_EQ(0, report.report_write(nullptr));
  const size_t file_size = read_file_bytes(dir_.file("REPORT_0.FIL")).size();
  Window* window = window_create(144, 50, 496, 370, 7, 9);
  ASSERT_EQ(0, window_open(window));
  {
    ScreenOutput output(window);
    ReportReader reader("REPORT_0.FIL");
    ReportViewer viewer(&output, &reader);
    ASSERT_EQ(0, reader.reader_open());
    const size_t before = g_live.load();
    g_peak = before;
    viewer.set_header_lines(3);
    ASSERT_EQ(0, viewer.viewer_load());
    viewer.draw_page();
    viewer.viewer_key(kKeyEnd);
    viewer.viewer_key(kKeyUp);
    viewer.viewer_key(kKeyEnd);
    EXPECT_EQ(9999, viewer.record_total());
    EXPECT_EQ(9999, viewer.record_of(viewer.cursor_line()));
    EXPECT_EQ(u8"总计: 9999／9999", to_utf8(screen_text(152 + 344, 58, 16, 0)));
    const int row = viewer.cursor_line() - viewer.top_line() + 1;
    EXPECT_EQ(2u, screen_text(152, 58 + 16 * row, 60, 14).find(to_gb(u8" ┃9999┃   G9999┃")));
    // One block and the line starts (a vector doubles, so up to twice their
    // bytes), with a little room for the glyph lookups of the screen: never the file.
    const size_t used = g_peak.load() - before;
    const size_t index = static_cast<size_t>(reader.line_count()) * sizeof(int32_t);
    EXPECT_LE(used, static_cast<size_t>(kReportBlockBytes) + 2 * index + 16384) << "file " << file_size;
    EXPECT_LT(used, file_size / 4);
    EXPECT_EQ(0, reader.reader_close());
  }
  window_destroy(window);
}

// The screen before the last key of the browse: saved as a picture, with the
// texts at the places the viewer draws them.
struct Shot {
  std::vector<uint8_t> indexes;
  std::string title, counter, hint, cursor_row, row_above;
  int green = 0;
};
Shot g_shot;
int g_key = 0;
int g_shot_key = 0;
void take_screen(uint64_t, uint32_t) {
  if (++g_key != g_shot_key) return;
  g_shot.indexes.resize(640 * 480);
  vga_visible_indexes(g_shot.indexes.data());
  g_shot.title = to_utf8(screen_text(152, 58, 20, 0));
  g_shot.counter = to_utf8(screen_text(496, 58, 16, 0));
  g_shot.hint = to_utf8(screen_text(8, 146, 16, 9));
  g_shot.cursor_row = screen_text(152, 58 + 16 * 6, 60, 14);
  g_shot.row_above = screen_text(152, 58 + 16 * 5, 60, 0);
  g_shot.green = count_pixels(152, 58 + 16 * 6, 480, 16, 2);
}

TEST_F(InstallationTest, StockReportInTheViewer) {
  RecordNumber records = 0;
  {
    TableHandle h;
    ASSERT_EQ(0, table_open(table_name(kStore), &h, 0, 0));
    ASSERT_EQ(0, table_record_count(h, &records));
    table_close(h);
  }
  ASSERT_GT(records, 18);
  // Down twice to record 3, a page down to record 18 (line 24, screen row 6), two steps right.
  script_keys({kKeyDown, kKeyDown, kKeyPgDn, kKeyRight, kKeyRight, kKeyEsc});
  g_key = 0;
  g_shot_key = 6;
  g_shot = Shot{};
  clock_set_wait_hook(take_screen);
  ScreenReport report(kStore, "库存表");
  EXPECT_EQ(0, report.report_view());
  clock_set_wait_hook(nullptr);
  ASSERT_EQ(640u * 480u, g_shot.indexes.size());
  const std::string shot = dir_.file("viewer.png");
  ASSERT_TRUE(host_write_png(shot.c_str(), g_shot.indexes.data(), 640, 480));
  if (const char* dir = std::getenv("STOREDOC_SHOTS")) run_command("cp " + shot + " " + dir + "/report-viewer.png");

  EXPECT_EQ(u8"    库存表" + std::string(10, ' '), g_shot.title);
  EXPECT_EQ(u8"总计: 18／" + std::to_string(records),
            g_shot.counter.substr(0, g_shot.counter.find_last_not_of(' ') + 1));
  EXPECT_EQ(u8"↑、↓、→、←键", g_shot.hint);  // the hint's first 16 bytes
  // The cursor row: the marker, a space and the line from byte 80 on, yellow on green.
  EXPECT_EQ(0u, g_shot.cursor_row.find("\xA6\xBC ")) << to_utf8(g_shot.cursor_row);
  EXPECT_GT(g_shot.green, 480 * 16 / 2);
  EXPECT_EQ(0u, g_shot.row_above.find("   ")) << to_utf8(g_shot.row_above);
  // Esc gives the screen back and the report file goes.
  EXPECT_NE(0, access("REPORT_0.FIL", F_OK));
}
}  // namespace
