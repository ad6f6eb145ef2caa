// A boxed report of one table: a frame around a grid with a row-number column
// and one column per field under its Chinese label, written as GB2312 text
// (CR LF line ends) to REPORT_0.FIL .. REPORT_3.FIL in the current directory.
// The files live only as long as the operation: the destructor removes any
// that are still there.
#pragma once
#include <cstdint>

#include "report/report_layout.h"
#include "tables/error_code.h"
#include "tables/first_failure.h"
#include "tables/table_schema.h"

// Three caption lines the caller builds as wide as the report's lines (a top
// border whose "┳" mark where groups meet, a row of group headings, a separator).
struct CaptionBlock {
  char lines[3][kReportMaxLine + 1];
};

// How a kind of report lays its rows into pages.
struct PageRules {
  int page_lines;          // a page breaks once this many lines are written
  bool rule_between_rows;  // a separator above every data row
  bool last_line_end;      // the closing border ends with a line end
};

constexpr int kReportTitleBytes = 80;
constexpr int kReportFileNameBytes = 36;

class Report {
 public:
  Report(TableId id, const char* title);
  virtual ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // One line of a kind into the line buffer, without its prefix; kind data
  // takes the current record of the record buffer. 0, or 1 after an error was
  // shown (146 when the line would be longer than 720 bytes).
  int16_t build_line(LineKind kind);
  const char* line() const { return line_buffer_; }
  const char* title() const { return title_; }
  const char* file_name(int part) const { return file_names_[part >= 0 && part < kReportMaxParts ? part : 0]; }
  // Number of part files (1 when the report is not split).
  int parts() const { return last_part_ + 1; }
  // The first error shown by this report (0 when none): callers without a
  // screen, such as the table tool, tell the user from it.
  ErrorCode failure() const { return failure_.code(); }

 protected:
  // Shows the first error and remembers it; 1 from then on.
  int16_t fail(ErrorCode code) {
    (void)failure_.ok(code);
    return 1;
  }
  // An engine call's result: 1 when it failed (the first failure shown).
  int16_t check(short rc) { return failure_.ok(rc) ? 0 : 1; }

  // One built line of a kind (kind data: the line already built for the
  // current record, with its row number) into the files.
  virtual int16_t write_built(LineKind kind, int32_t row, bool line_end) = 0;
  // The lines that open every page: the captions or the top border, then the labels.
  virtual int16_t write_header(const CaptionBlock* captions) = 0;
  // The whole report, in the pages of its kind, into the open files.
  virtual int16_t write_paged(const CaptionBlock* captions) = 0;
  // The header, the table's records in their order, each page closed by the
  // bottom border and the next opened by the header again; *page_breaks counts
  // the breaks. 0, or 1 after an error was shown (156 beyond the last row number).
  int16_t write_pages(const CaptionBlock* captions, const PageRules& rules, int32_t* page_breaks);

  // Creates REPORT_0.FIL .. for every part (each removed first); 141 when one
  // cannot be made.
  int16_t open_report_files();
  // Closes the files (143 when one cannot be closed) and the table.
  int16_t close_report_files();
  // Opens the files, writes the pages and closes the files, after a failure too.
  int16_t write_report_files(const CaptionBlock* captions);
  void delete_report_files();
  // The text and, with line_end, a line feed (CR LF on disk) into part file.
  int16_t write_text(int part, const char* text, bool line_end);
  // Prefix + the line buffer as one full line, or the row-number cell for kind data.
  void full_line(LineKind kind, int32_t row, char* out, size_t size) const;
  // The prefix of a kind ("┏━━", "┃序号", "┣━━", "┗━━"; "" for data).
  static const char* prefix(LineKind kind);
  // The edge that closes a part of a line of this kind.
  static const char* part_edge(LineKind kind);

  // The reported table, opened with its labels by the kind of report.
  TableSchema schema_;
  char title_[kReportTitleBytes];
  char line_buffer_[kReportLineBuffer];
  char part_lines_[kReportMaxParts][kReportPartBuffer];
  char file_names_[kReportMaxParts][kReportFileNameBytes];
  int files_[kReportMaxParts];
  SplitPlan plan_;
  int16_t last_part_ = 0;
  int16_t split_ = 0;
  int16_t on_disk_ = 0;
  FirstFailure failure_;
};
