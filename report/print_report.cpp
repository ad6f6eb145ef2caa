/*
 * Writes a report as one file per vertical slice of the table and prints the files one after
 * another. measure has to come first: it makes the split plan and sets last_part_, which decide
 * into how many files each line goes. write_header and write_built then produce full-width lines
 * and hand them to write_split, which cuts each one and adds a piece to every part file. Printing
 * reads these files back, and print removes them at the end.
 */
#include "report/print_report.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "platform/bios/printer.h"
#include "report/printer_output.h"
#include "screen/colours.h"
#include "screen/fixed_text.h"
#include "screen/key_source.h"
#include "screen/window.h"

PrintReport::PrintReport(TableId id, const char* title) : Report(id, title) {}

int16_t PrintReport::measure(const CaptionBlock* captions) {
  if (schema_.schema_open()) return 1;
  char full[kReportLineBuffer + 16];
  if (captions) {
    copy_text(full, sizeof full, captions->lines[0]);
  } else {
    if (build_line(LineKind::top)) return 1;
    full_line(LineKind::top, 0, full, sizeof full);
  }
  const int32_t width = static_cast<int32_t>(std::strlen(full));
  measured_width_ = static_cast<int16_t>(width);
  // The plan is made from this one line and used to cut all the others, so every line must have
  // its columns at the same places.
  switch (plan_split(full, width, kReportPrintWidth, &plan_)) {
    case SplitResult::fits:
    case SplitResult::split: break;
    // A field wider than a printed part, or a table that needs more than four
    // parts, cannot be printed at all: say so rather than print it cut.
    case SplitResult::too_wide_field:
    case SplitResult::too_many_parts: return fail(kErrTooManyColumns);
  }
  last_part_ = plan_.last_part;
  split_ = last_part_ > 0 ? 1 : 0;
  return 0;
}

int16_t PrintReport::write_split(const char* full, LineKind kind, bool line_end) {
  // last_part_ is an index, not a count: 0 for an unsplit report, 2 for three parts.
  for (int part = 0; part <= last_part_; ++part) {
    split_part(full, plan_, part, part_edge(kind), part_lines_[part], sizeof part_lines_[part]);
    if (write_text(part, part_lines_[part], line_end)) return 1;
  }
  return 0;
}

int16_t PrintReport::write_built(LineKind kind, int32_t row, bool line_end) {
  // A data line is not built here; the row must already be in place when this is called.
  if (kind != LineKind::data && build_line(kind)) return 1;
  char full[kReportLineBuffer + 16];
  full_line(kind, row, full, sizeof full);
  return write_split(full, kind, line_end);
}

int16_t PrintReport::write_header(const CaptionBlock* captions) {
  if (captions) {
    // In the order of captions->lines; the kind chooses the edge that part_edge gives to the cut
    // pieces.
    static const LineKind kCaptionKinds[3] = {LineKind::top, LineKind::labels, LineKind::separator};
    for (int i = 0; i < 3; ++i) {
      char full[kReportMaxLine + 1];
      copy_text(full, sizeof full, captions->lines[i]);
      if (write_split(full, kCaptionKinds[i], true)) return 1;
    }
  } else if (write_built(LineKind::top, 0, true)) {
    return 1;
  }
  // Both ways end with the column labels, so a captioned header has four lines and a plain one
  // two.
  return write_built(LineKind::labels, 0, true);
}

int16_t PrintReport::write_paged(const CaptionBlock* captions) {
  // The closing border of a captioned report has no line end, as on the screen.
  return write_pages(captions, {kPrintPageLines, true, captions == nullptr}, &page_count_);
}

int16_t PrintReport::report_write(const CaptionBlock* captions) {
  page_count_ = 0;
  if (measure(captions)) return 1;
  return write_report_files(captions);
}

int16_t PrintReport::print(const CaptionBlock* captions) {
  int16_t failed = report_write(captions);
  if (!failed) failed = print_report_parts();
  // Runs after a failure as well, so no part files are left behind; report_write called directly
  // keeps them.
  delete_report_files();
  return failed;
}

int16_t PrintReport::report_print() { return print(nullptr); }

int16_t PrintReport::report_print_captioned(const CaptionBlock& captions) { return print(&captions); }

int16_t PrintReport::print_report_parts() {
  // Judged by the full width, even when the report is split and each part is narrower.
  if (measured_width_ > 80) {
    ScopedWindow notice(160, 90, 256, 72, kLightGrey, kWindowBox);
    if (!notice.get()) return fail(kErrNoMemory);
    notice.open();
    window_text(notice.get(), 16, 18, "请使用宽行打印纸", kLightRed);
    window_text(notice.get(), 16, 36, "请按任一键继续...", kLightRed);
    (void)read_key();
  }
  ScopedWindow progress(160, 90, 288, 108, kLightGrey, kWindowBox);
  if (!progress.get()) return fail(kErrNoMemory);
  // The width PrinterOutput centres on. It is the same for every part, even if the last one is
  // narrower.
  const int16_t width = measured_width_ < kReportPrintWidth ? measured_width_ : kReportPrintWidth;
  for (int part = 0; part <= last_part_; ++part) {
    Window* w = progress.get();
    window_open(w);
    char number[16];
    if (split_) {
      window_text(w, 16, 0, "表格较宽，系统已进行自动分割", kLightRed);
      window_text(w, 16, 18, "共分割为 ", kLightRed);
      std::snprintf(number, sizeof number, "%d", last_part_ + 1);
      window_text(w, 88, 18, number, kLightBlue);
      window_text(w, 104, 18, "个报表", kLightRed);
      window_text(w, 16, 36, "正在打印第", kLightRed);
      std::snprintf(number, sizeof number, "%d", part + 1);
      window_text(w, 104, 36, number, kLightBlue);
      window_text(w, 120, 36, "个表 ", kLightRed);
    }
    window_text(w, 16, 54, "该报表共   页, ", kLightRed);
    // page_count_ counts breaks, so one is added. The text above leaves three blank cells from x =
    // 80 for the number, which starts in the second.
    std::snprintf(number, sizeof number, "%d", static_cast<int>(page_count_ + 1));
    window_text(w, 88, 54, number, kLightBlue);
    {
      // The object goes at the end of this block, so a file left open by a part that was given up
      // is closed before print deletes the files.
      std::unique_ptr<PrinterOutput> printer(new (std::nothrow) PrinterOutput(file_name(part), width));
      if (!printer) {
        window_close(w);
        return fail(kErrNoMemory);
      }
      // A part given up at the printer does not stop the next one.
      (void)printer->print_report_file(page_count_, title(), w, static_cast<int16_t>(part));
    }
    window_close(w);
  }
  // Ends the job once, after the last part. Parts given up at the printer do not change the
  // result, which is 0.
  bios_printer_end_job();
  return 0;
}
