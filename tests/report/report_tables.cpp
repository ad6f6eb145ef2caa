/*
 * Builds the tables that the report tests read and turns what the reports write or show back into
 * UTF-8 for comparison. Goods rows are generated in memory and handed on to be stored as a label
 * table and a data table, their texts converted to GB2312 on the way in. A one-shot wait hook
 * copies a piece of the screen into a shared record that the test reads afterwards, so a watch
 * must be set before the code that waits for a key. A second fixture moves the test into a freshly
 * installed directory.
 */
#include "tests/report/report_tables.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "platform/clock/clock.h"
#include "platform/dos/encoding.h"
#include "platform/dos/settings.h"
#include "screen/desktop.h"
#include "screen/key_source.h"
#include "tests/support/screen_text.h"

namespace {
struct Watch {
  int x, y, cells;
  uint8_t fg;
  bool armed;
  std::string text;
};
Watch g_watch;
// Works once per watch: it disarms itself and removes the hook, so later key pauses cannot
// overwrite the text.
void take_watch(uint64_t, uint32_t wait_ms) {
  if (!g_watch.armed || wait_ms != kKeyPauseMs) return;  // the pause before a key, not a beep or a poll
  g_watch.armed = false;
  g_watch.text = to_utf8(screen_text(g_watch.x, g_watch.y, g_watch.cells, g_watch.fg));
  clock_set_wait_hook(nullptr);
}
}  // namespace

void watch_text(int x, int y, int cells, uint8_t fg) {
  g_watch = Watch{x, y, cells, fg, true, ""};
  clock_set_wait_hook(take_watch);
}

std::string watched_text() {
  std::string t = g_watch.text;
  // For an all-blank text the search gives npos, and npos + 1 wraps to 0, so the result is empty.
  return t.substr(0, t.find_last_not_of(' ') + 1);
}

std::string to_utf8(const std::string& gb) {
  std::string out;
  gb2312_to_utf8(gb, &out);
  return out;
}

std::string to_gb(const std::string& utf8) {
  std::string out;
  utf8_to_gb2312(utf8, &out);
  return out;
}

void InstallationTest::SetUp() {
  ReportTest::SetUp();
  // The engine is closed before the move and started again only once the working directory and the
  // settings are those of the installation.
  engine_exit();
  install_ = dir_.file("inst");
  ASSERT_EQ(0, run_command(bin_path("storedoc-install") + " " + install_ + " >/dev/null"));
  ASSERT_EQ(0, chdir(install_.c_str()));
  ASSERT_TRUE(settings_load(kSettingsFile));
  ASSERT_EQ(0, engine_init());
  load_configuration();
  draw_desktop();
}

void InstallationTest::TearDown() {
  clock_set_wait_hook(nullptr);
  settings_clear();
  ReportTest::TearDown();
}

void ReportTest::make_report_table(TableId id, const std::vector<Column>& columns,
                                   const std::vector<std::vector<Value>>& rows) {
  {
    const char* names[] = {"FIELDNAME", "FIELDKIND", "FIELDNUM", "FIELDCODE", "FIELDLABEL"};
    const char* types[] = {"A24", "A1", "S", "A6", "A8"};
    ASSERT_EQ(0, table_create_keyed(table_name(kEngch), 5, names, types, 1));
    TableHandle h;
    RecordHandle r;
    ASSERT_EQ(0, table_open(table_name(kEngch), &h, 0, 0));
    ASSERT_EQ(0, recbuf_open(h, &r));
    for (const Column& c : columns) {
      ASSERT_EQ(0, recbuf_empty(r));
      ASSERT_EQ(0, put_alpha(r, 1, c.name.c_str()));
      ASSERT_EQ(0, put_alpha(r, 5, to_gb(c.label).c_str()));
      ASSERT_EQ(0, record_append(h, r));
    }
    recbuf_close(r);
    table_close(h);
  }
  // These pointers borrow the strings in columns, which outlive the create call.
  std::vector<const char*> n, t;
  for (const Column& c : columns) {
    n.push_back(c.name.c_str());
    t.push_back(c.type.c_str());
  }
  const char* name = table_name(id);
  ASSERT_EQ(0, table_create(name, static_cast<short>(n.size()), n.data(), t.data())) << name;
  TableHandle h;
  RecordHandle r;
  ASSERT_EQ(0, table_open(name, &h, 0, 0));
  ASSERT_EQ(0, recbuf_open(h, &r));
  ASSERT_EQ(0, engine_begin_bulk(h));
  for (const auto& row : rows) {
    ASSERT_EQ(0, recbuf_empty(r));
    for (size_t i = 0; i < row.size(); ++i) {
      // A copy, so that the conversion to GB2312 leaves the caller's rows in UTF-8.
      Value v = row[i];
      if (v.type == 'A') v.text = to_gb(v.text);
      // Fields count from 1. A fatal failure inside put_cell returns only from put_cell, so it has
      // to be checked for here.
      ASSERT_NO_FATAL_FAILURE(put_cell(r, static_cast<FieldHandle>(i + 1), v));
    }
    ASSERT_EQ(0, record_append(h, r));
  }
  ASSERT_EQ(0, engine_end_bulk(h));
  recbuf_close(r);
  table_close(h);
}

void ReportTest::make_goods(TableId id, int n) {
  std::vector<std::vector<Value>> rows;
  for (int i = 1; i <= n; ++i) {
    // Row 3 is G3, 商品3, 4.5, 3 and 1995.1.5; data_row in report_test.cpp relies on this pattern.
    rows.push_back({A("G" + std::to_string(i)), A(u8"商品" + std::to_string(i)), N(i * 1.5), S(i), D(1995, 1, 5)});
  }
  make_report_table(id,
                    {{"CODEX", "A6", u8"编号"},
                     {"NAMEX", "A12", u8"名称"},
                     {"PRICEX", "N", u8"单价"},
                     {"COUNTX", "S", u8"件数"},
                     {"DAYX", "D", u8"日期"}},
                    rows);
}

std::vector<std::string> file_lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Only a CR directly before an LF is dropped; a lone CR stays in the line and shows up in a
    // comparison.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    if (bytes[i] == '\n') {
      lines.push_back(to_utf8(line));
      line.clear();
    } else {
      line += bytes[i];
    }
  }
  // A file ending in LF adds no empty line here, and one that cannot be read gives no lines at
  // all.
  if (!line.empty()) lines.push_back(to_utf8(line));
  return lines;
}
