/*
 * Writes a report to a single file in screen-sized pages and lets the user browse it. The two
 * public view methods share view, which writes the file, runs the browser and deletes the file;
 * report_write alone leaves it in place. The write_ overrides supply the lines and the page
 * layout, and browse_report joins window, output, reader and viewer and feeds keys to the viewer
 * until Esc.
 */
#include "report/screen_report.h"

#include <cstring>
#include <memory>
#include <new>

#include "report/output_device.h"
#include "report/report_reader.h"
#include "report/report_viewer.h"
#include "screen/colours.h"
#include "screen/draw.h"
#include "screen/fixed_text.h"
#include "screen/help_topics.h"
#include "screen/key_source.h"
#include "screen/prompts.h"
#include "screen/window.h"

ScreenReport::ScreenReport(TableId id, const char* title) : Report(id, title) {}

int16_t ScreenReport::write_built(LineKind kind, int32_t row, bool line_end) {
  if (kind != LineKind::data && build_line(kind)) return 1;
  char text[kReportLineBuffer + 16];
  full_line(kind, row, text, sizeof text);
  return write_text(0, text, line_end);
}

int16_t ScreenReport::write_header(const CaptionBlock* captions) {
  // Captions take the place of the top border; the label and separator lines follow in both cases.
  // The number of lines written here must agree with the 3 or 5 that view gives the viewer.
  if (captions) {
    for (const char* caption : captions->lines) {
      char text[kReportMaxLine + 1];
      copy_text(text, sizeof text, caption);
      if (write_text(0, text, true)) return 1;
    }
  } else if (write_built(LineKind::top, 0, true)) {
    return 1;
  }
  return write_built(LineKind::labels, 0, true) || write_built(LineKind::separator, 0, true) ? 1 : 0;
}

int16_t ScreenReport::write_paged(const CaptionBlock* captions) {
  if (schema_.schema_open()) return 1;
  // The whole header is measured before any of it is written.
  if (build_line(LineKind::top)) return 1;
  int32_t page_breaks = 0;
  // A page breaks after 18 lines and the border makes 19, the viewer's row count; its paging and
  // record numbers depend on that match.
  return write_pages(captions, {kScreenPageLines, false, false}, &page_breaks);
}

int16_t ScreenReport::report_write(const CaptionBlock* captions) {
  last_part_ = 0;
  return write_report_files(captions);
}

int16_t ScreenReport::view(const CaptionBlock* captions) {
  int16_t failed = report_write(captions);
  if (!failed) failed = browse_report(captions ? 5 : 3);
  // Runs after a failure too, so a partly written report does not stay behind.
  delete_report_files();
  return failed;
}

int16_t ScreenReport::report_view() { return view(nullptr); }

int16_t ScreenReport::report_view_captioned(const CaptionBlock& captions) { return view(&captions); }

int16_t ScreenReport::browse_report(int header_lines) {
  ScopedWindow window(144, 50, 496, 370, kLightGrey, kWindowPanel);
  if (!window.get()) return fail(kErrNoMemory);
  std::unique_ptr<ScreenOutput> output(new (std::nothrow) ScreenOutput(window.get()));
  std::unique_ptr<ReportReader> reader(new (std::nothrow) ReportReader(file_name(0)));
  if (!output || !reader) return fail(kErrNoMemory);
  // The viewer keeps raw pointers to the other two objects, so it is declared last and destroyed
  // first.
  std::unique_ptr<ReportViewer> viewer(new (std::nothrow) ReportViewer(output.get(), reader.get()));
  if (!viewer) return fail(kErrNoMemory);
  // The file is opened before the window, so a failure here returns with nothing to close.
  if (reader->reader_open()) return 1;
  window.open();
  viewer->set_header_lines(static_cast<uint8_t>(header_lines));
  if (viewer->viewer_load() || viewer->set_title(title())) {
    reader->reader_close();
    return 1;
  }
  // The hint panel keeps only its caption before the viewer's keys go in.
  draw_frame(kFrameRaised, 0, 120, 144, 300, kLightGrey);
  draw_text_field(32, 128, "提示信息", kBlack, kLightGrey, 8);
  show_hint("↑、↓、→、←键移动，PgUp，PgDn键上下翻页，Home键到头，End 键到尾，Esc 键退出");
  viewer->draw_page();
  for (;;) {
    KeyCode key = read_key_help(kHelpReportViewer);
    if (key == kKeyEsc) break;
    viewer->viewer_key(key);
  }
  return reader->reader_close();
}
