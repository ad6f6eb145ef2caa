// Tables for the report tests, made through the engine in the test's temporary
// directory under the names the table directory gives them, and the report
// files read back as UTF-8 lines.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "tables/table_directory.h"
#include "tests/support/fixture.h"
#include "tests/support/table_cell.h"

// A value of a report table's row; its texts are UTF-8.
using Value = Cell;

struct Column {
  std::string name;  // also its ENGCH entry (the label is looked up by the name without its last letter)
  std::string type;
  std::string label;  // UTF-8
};

class ReportTest : public EngineScreenTest {
 protected:
  // ENGCH with a label for every column, and the table of id with these rows.
  void make_report_table(TableId id, const std::vector<Column>& columns, const std::vector<std::vector<Value>>& rows);
  // n rows of a small goods table (code, name, price, count, date).
  void make_goods(TableId id, int n);
};

// A fresh installation built by the installer, entered, its configuration
// loaded and the desktop drawn: the system as a user starts it.
class InstallationTest : public ReportTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string install_;
};

// The text at a place of the screen (UTF-8) when the next key is read: what a
// message box shows while it waits.
void watch_text(int x, int y, int cells, uint8_t fg);
std::string watched_text();
// The message of the error box at the next key read.
inline void watch_error() { watch_text(280, 350, 36, 12); }

// The lines of a report file in UTF-8 (CR LF or LF ends; the last line kept
// whether it has a line end or not).
std::vector<std::string> file_lines(const std::string& path);
std::string to_utf8(const std::string& gb);
std::string to_gb(const std::string& utf8);
