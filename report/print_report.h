// The report for the printer: a rule between every two data rows, pages of 43
// lines, and a table wider than the printer split into up to four narrower
// reports, REPORT_0.FIL .. REPORT_3.FIL, each repeating the row-number column.
#pragma once
#include "report/report.h"

constexpr int kPrintPageLines = 43;

class PrintReport : public Report {
 public:
  PrintReport(TableId id, const char* title);

  // Measures and splits, writes the part files, prints them, removes them.
  int16_t report_print();
  int16_t report_print_captioned(const CaptionBlock& captions);

  // Measures, splits and writes the part files, then closes the table; the files
  // stay until the report goes (the table tool reads them). captions may be null.
  int16_t report_write(const CaptionBlock* captions);

  // Bytes of the full top line (or of the first caption line).
  int16_t measured_width() const { return measured_width_; }
  // Page breaks written: the number of pages minus one.
  int32_t page_count() const { return page_count_; }
  // The pages of each part can be told apart: a printer model counts them.
  const SplitPlan& plan() const { return plan_; }

 protected:
  int16_t write_built(LineKind kind, int32_t row, bool line_end) override;
  int16_t write_header(const CaptionBlock* captions) override;
  int16_t write_paged(const CaptionBlock* captions) override;

 private:
  int16_t measure(const CaptionBlock* captions);
  // The full line split into one part line per file.
  int16_t write_split(const char* full, LineKind kind, bool line_end);
  int16_t print_report_parts();
  int16_t print(const CaptionBlock* captions);

  int16_t measured_width_ = 0;
  int32_t page_count_ = 0;
};
