// Shows a screen report 19 lines at a time and 60 bytes wide in its window,
// with a line cursor on the data rows, paging that knows the report's pages
// (header lines, data rows, bottom border), scrolling sideways in 40-byte steps
// and the counter of the record under the cursor.
#pragma once
#include <cstdint>

#include "report/output_device.h"
#include "report/report_reader.h"
#include "screen/key_code.h"

constexpr int kViewerRows = 19;
constexpr int kViewerCells = 60;
constexpr int kViewerStep = 40;
constexpr int kViewerMaxOffset = 17;

class ReportViewer {
 public:
  ReportViewer(ScreenOutput* output, ReportReader* reader);
  virtual ~ReportViewer() = default;
  ReportViewer(const ReportViewer&) = delete;
  ReportViewer& operator=(const ReportViewer&) = delete;

  // 3 for a plain screen report, 5 for a captioned one.
  void set_header_lines(uint8_t lines) { header_lines_ = lines; }
  // Indexes the whole file; 0, or 1 when a block could not be loaded.
  int16_t viewer_load();
  // "    " and the title on the window's first row; 145 when it is longer than 36 bytes.
  int16_t set_title(const char* title);
  void draw_page();
  void viewer_key(KeyCode key);

  int32_t top_line() const { return top_line_; }
  int32_t cursor_line() const { return cursor_line_; }
  int32_t last_line() const { return last_line_; }
  int32_t horizontal_offset() const { return offset_; }
  int32_t record_total() const { return record_total_; }
  // The record number of a line of the report's page structure.
  int32_t record_of(int32_t line) const;

 private:
  // What the screen shows now, against which the next draw_page repaints.
  void remember();
  void draw_row(int row, bool highlighted);

  ScreenOutput* output_;
  ReportReader* reader_;
  uint8_t header_lines_ = 3;
  int32_t top_line_ = 0;
  int32_t previous_top_ = -1;
  int32_t last_line_ = 0;
  int32_t cursor_line_ = 0;
  int32_t previous_cursor_ = 0;
  int32_t offset_ = 0;
  int32_t previous_offset_ = 0;
  int32_t record_total_ = 0;
};
