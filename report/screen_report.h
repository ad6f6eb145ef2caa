// The report for the screen: one file, REPORT_0.FIL, in pages of 19 lines (the
// header, the data rows, the bottom border), browsed in the report viewer.
#pragma once
#include "report/report.h"

constexpr int kScreenPageLines = 18;  // a page breaks once this many lines are written

class ScreenReport : public Report {
 public:
  ScreenReport(TableId id, const char* title);

  // Writes REPORT_0.FIL, browses it, removes it. 0, or 1 on any failure.
  int16_t report_view();
  int16_t report_view_captioned(const CaptionBlock& captions);

  // Writes REPORT_0.FIL and closes the table, leaving the file until the
  // report goes (the table tool reads it). captions may be null.
  int16_t report_write(const CaptionBlock* captions);

 protected:
  int16_t write_built(LineKind kind, int32_t row, bool line_end) override;
  int16_t write_header(const CaptionBlock* captions) override;
  int16_t write_paged(const CaptionBlock* captions) override;

 private:
  int16_t browse_report(int header_lines);
  int16_t view(const CaptionBlock* captions);
};
