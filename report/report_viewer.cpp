/*
 * Lets the user page through an indexed report file in a window. viewer_load must run first, since
 * it has the reader index the whole file and derives the last data row and the record total that
 * every move depends on. viewer_key then notes the old position, moves the cursor, top line or
 * sideways offset, and calls draw_page to repaint what changed. The output and the reader are
 * plain pointers that are not freed here, so both must outlive the viewer.
 */
#include "report/report_viewer.h"

#include <cstdio>
#include <cstring>

#include "screen/colours.h"
#include "screen/prompts.h"
#include "tables/error_code.h"

ReportViewer::ReportViewer(ScreenOutput* output, ReportReader* reader) : output_(output), reader_(reader) {}

int32_t ReportViewer::record_of(int32_t line) const {
  const int32_t per_page = header_lines_ == 3 ? 4 : 6;
  return line - (line / kViewerRows) * per_page - header_lines_ + 1;
}

int16_t ReportViewer::viewer_load() {
  for (;;) {
    if (reader_->load_block()) return 1;
    reader_->index_block();
    if (reader_->last_block()) break;
    reader_->next_block();
  }
  const int32_t h = header_lines_;
  const int32_t last = reader_->line_count() - 2;
  record_total_ = last < h ? 0 : record_of(last);
  if (record_total_ < 0) record_total_ = 0;
  // A report without data rows keeps the cursor on the first row after the
  // header, where every move up or down only beeps.
  last_line_ = last < h ? h : last;
  reader_->set_indexed();
  const bool single = reader_->single_block();
  reader_->set_block(0);
  // A single block is still in the buffer; otherwise the loop ended on the last block, and the
  // first must be loaded again.
  if (!single && reader_->load_block()) return 1;
  top_line_ = 0;
  // No line is numbered -1, so the first draw_page paints every row.
  previous_top_ = -1;
  cursor_line_ = h;
  previous_cursor_ = h;
  return 0;
}

int16_t ReportViewer::set_title(const char* title) {
  if (std::strlen(title) > 36) {
    show_error(kErrHeaderTooLong);
    return 1;
  }
  char text[48];
  std::snprintf(text, sizeof text, "    %s", title);
  return output_->output(text);
}

void ReportViewer::draw_row(int row, bool highlighted) {
  Window* w = output_->window();
  const int16_t y = static_cast<int16_t>(16 * row);
  const int32_t line = top_line_ + row - 1;
  if (line > last_line_ + 1) {
    char blank[kViewerCells + 1];
    std::memset(blank, ' ', kViewerCells);
    blank[kViewerCells] = '\0';
    window_text_field(w, 0, y, blank, kBlack, kLightGrey, kViewerCells);
    return;
  }
  char text[kReportReadLine + 1];
  reader_->read_line(text, reader_->line_start(line));
  const char* visible = text + offset_ * kViewerStep;
  // A view that begins inside a double-byte character starts one byte later,
  // one column to the right.
  int high = 0;
  while (visible[high] && (static_cast<unsigned char>(visible[high]) & 0x80)) ++high;
  // An odd run of high-bit bytes means the view opens on the second half of a pair: three of them
  // are one stray half and one whole character.
  const bool shifted = high % 2 == 1;
  if (shifted) ++visible;
  // The row marker is the glyph cell A6BC, a pointer GB2312 leaves empty.
  static const char kMarker[] = {static_cast<char>(0xA6), static_cast<char>(0xBC), ' ', '\0'};
  char shown[kReportReadLine + 8];
  std::snprintf(shown, sizeof shown, "%s%s%s", highlighted ? kMarker : "   ", shifted ? " " : "", visible);
  window_text_field(w, 0, y, shown, highlighted ? kYellow : kBlack, highlighted ? kGreen : kLightGrey, kViewerCells);
}

void ReportViewer::draw_page() {
  Window* w = output_->window();
  char counter[48];
  const int32_t record = record_total_ == 0 ? 0 : record_of(cursor_line_);
  std::snprintf(counter, sizeof counter, "总计: %d／%d  ", static_cast<int>(record), static_cast<int>(record_total_));
  window_text_field(w, 344, 0, counter, kBlack, kLightGrey, 16);
  // A new top line or offset changes the text of every row; otherwise painting the old and new
  // cursor rows is enough.
  const bool whole = top_line_ != previous_top_ || offset_ != previous_offset_;
  for (int row = 1; row <= kViewerRows; ++row) {
    const int32_t line = top_line_ + row - 1;
    if (line == cursor_line_) {
      draw_row(row, true);
    } else if (whole || line == previous_cursor_) {
      draw_row(row, false);
    }
  }
  remember();
}

void ReportViewer::remember() {
  previous_top_ = top_line_;
  previous_cursor_ = cursor_line_;
  previous_offset_ = offset_;
}

void ReportViewer::viewer_key(KeyCode key) {
  const int32_t h = header_lines_;
  remember();
  switch (key) {
    case kKeyHome:
      if (cursor_line_ == h) beep();
      top_line_ = 0;
      cursor_line_ = h;
      break;
    case kKeyUp: {
      if (cursor_line_ == h) beep();
      const int32_t old = cursor_line_;
      if (old - 1 < h) return;  // stays on the first data row
      cursor_line_ = old - 1;
      if (cursor_line_ < top_line_ + h && top_line_ > 18) {
        top_line_ -= kViewerRows;
        cursor_line_ = old - 1 - h - 1;
      }
      break;
    }
    case kKeyPgUp:
      if (cursor_line_ == h) beep();
      if (top_line_ <= 20) {
        top_line_ = 0;
        cursor_line_ = h < cursor_line_ - 20 ? cursor_line_ - kViewerRows : h;
      } else {
        top_line_ -= kViewerRows;
        cursor_line_ -= kViewerRows;
      }
      break;
    case kKeyLeft:
      if (offset_ == 0) {
        beep();
      } else {
        --offset_;
      }
      break;
    case kKeyRight:
      if (offset_ <= kViewerMaxOffset - 1 && offset_ < reader_->horizontal_limit()) {
        ++offset_;
      } else {
        beep();
      }
      break;
    case kKeyEnd:
      if (cursor_line_ == last_line_) beep();
      // Steps of whole pages keep the top line a multiple of 19, so headers stay on the first
      // rows; a last row of 41 stops at top 38.
      while (last_line_ >= top_line_ + 20) {
        top_line_ += kViewerRows;
        cursor_line_ = cursor_line_ + 20 > last_line_ ? last_line_ : cursor_line_ + kViewerRows;
      }
      cursor_line_ = last_line_;
      break;
    case kKeyDown: {
      if (cursor_line_ == last_line_) beep();
      const int32_t old = cursor_line_;
      if (old + 1 > last_line_) return;  // stays on the last data row
      cursor_line_ = old + 1;
      // Row 18 of a page is its border, so the cursor passes it and the next header: from 17 to 17
      // + 1 + 3 + 1 = 22.
      if (cursor_line_ == top_line_ + 18 && last_line_ - 20 >= top_line_) {
        top_line_ += kViewerRows;
        cursor_line_ = old + 1 + h + 1;
      }
      break;
    }
    case kKeyPgDn:
      if (cursor_line_ == last_line_) beep();
      if (last_line_ < top_line_ + 20) {
        cursor_line_ = last_line_;
      } else {
        top_line_ += kViewerRows;
        cursor_line_ = cursor_line_ + 20 > last_line_ ? last_line_ : cursor_line_ + kViewerRows;
      }
      break;
    default: beep(); return;
  }
  draw_page();
}
