/*
 * Turns one table into a boxed text report, spread over the part files. A line takes two steps:
 * build_line fills the single line buffer with cells and edges, then full_line puts the row-number
 * column in front. write_report_files keeps the order the work needs: open, write the pages,
 * close. Errors pass through check and fail, whose 1 tells the caller to stop, and on_disk_ tells
 * the destructor whether there are files to remove.
 */
#include "report/report.h"

#include <cstdio>
#include <cstring>

#include "platform/dos/dos_file.h"
#include "platform/dos/working_folder.h"
#include "screen/fixed_text.h"

namespace {

constexpr char kBorder[] = "━";

// w bytes of border run.
void append_border(char* out, size_t* n, int32_t w) {
  // A border character takes two bytes, so an odd w would come out one byte short; column_width
  // gives even widths to prevent that.
  for (int32_t i = 0; i + 1 < w; i += 2) {
    out[(*n)++] = kBorder[0];
    out[(*n)++] = kBorder[1];
  }
}

void append(char* out, size_t* n, const char* text) {
  size_t length = std::strlen(text);
  std::memcpy(out + *n, text, length);
  *n += length;
}

}  // namespace

Report::Report(TableId id, const char* title) : schema_(id), line_buffer_{}, part_lines_{} {
  copy_text(title_, sizeof title_, title);
  for (int i = 0; i < kReportMaxParts; ++i) {
    std::snprintf(file_names_[i], sizeof file_names_[i], "%sREPORT_%d.FIL", working_folder(), i);
    // -1 marks a part with no open file, which closing and deleting skip.
    files_[i] = -1;
  }
}

Report::~Report() {
  if (on_disk_) delete_report_files();
}

int16_t Report::write_pages(const CaptionBlock* captions, const PageRules& rules, int32_t* page_breaks) {
  if (write_header(captions)) return 1;
  // These counts include the border that will close the page. With page_lines 43, separators and
  // no captions, 3 + 2 * 20 reaches 43 after 20 rows. Separators make the counter step by 2 from
  // an odd start, so page_lines must then be odd or no page breaks.
  const int header = captions ? 5 : 3;
  int counter = header;
  short rc = record_first(schema_.table());
  if (rc == kEngineEmptyTable) return write_built(LineKind::bottom, 0, rules.last_line_end);  // an empty report
  if (check(rc)) return 1;
  for (int32_t row = 1;; ++row) {
    if (row > kReportMaxRow) return fail(kErrResultTooLarge);
    if (rules.rule_between_rows && write_built(LineKind::separator, 0, true)) return 1;
    if (check(record_get(schema_.table(), schema_.record()))) return 1;
    if (build_line(LineKind::data) || write_built(LineKind::data, row, true)) return 1;
    counter += rules.rule_between_rows ? 2 : 1;
    // Moving on before the page test keeps a last row that fills its page from opening another
    // page with no rows.
    rc = record_next(schema_.table());
    if (rc == kEngineEndOfTable) break;
    if (check(rc)) return 1;
    if (counter % rules.page_lines == 0) {
      if (write_built(LineKind::bottom, 0, true)) return 1;
      ++*page_breaks;
      if (write_header(captions)) return 1;
      counter = header;
    }
  }
  return write_built(LineKind::bottom, 0, rules.last_line_end);
}

const char* Report::prefix(LineKind kind) {
  switch (kind) {
    case LineKind::top: return "┏━━";
    case LineKind::labels: return "┃序号";
    case LineKind::separator: return "┣━━";
    case LineKind::data: return "";
    case LineKind::bottom: return "┗━━";
  }
  return "";
}

const char* Report::part_edge(LineKind kind) {
  switch (kind) {
    case LineKind::top: return "┓";
    case LineKind::separator: return "┫";
    case LineKind::bottom: return "┛";
    default: return "┃";
  }
}

int16_t Report::build_line(LineKind kind) {
  // The width is known from the types alone: measure before building.
  const char* types[kSchemaMaxFields];
  for (int i = 0; i < schema_.field_count; ++i) types[i] = schema_.fields[i].type;
  // append checks no bounds, so this test is what protects the buffers. It counts the prefix too:
  // fields A20 and S give 6 + 2 + (2 + 20) + (2 + 10) = 42 bytes, of which 36 are built here.
  if (full_line_width(types, schema_.field_count) > kReportMaxLine) return fail(kErrTooManyColumns);

  static const char* const kEdges[] = {"", "┳", "┃", "╋", "┃", "┻"};
  static const char* const kClosing[] = {"", "┓", "┃", "┫", "┃", "┛"};
  // The kind's value is the index, so both tables must follow the order of LineKind; slot 0 only
  // fills the place before top.
  const int k = static_cast<int>(kind);
  char line[kReportLineBuffer];
  size_t n = 0;
  for (int i = 0; i < schema_.field_count; ++i) {
    const FieldInfo& f = schema_.fields[i];
    const int32_t w = column_width(f.type);
    append(line, &n, kEdges[k]);
    if (kind == LineKind::top || kind == LineKind::separator || kind == LineKind::bottom) {
      append_border(line, &n, w);
      continue;
    }
    char cell[kReportLineBuffer];
    const char type = f.type[0];
    const FieldHandle field = static_cast<FieldHandle>(i + 1);
    if (kind == LineKind::labels) {
      if (type == 'D') {
        cell_left(f.label, w, cell, sizeof cell);
      } else if (type == 'S') {
        cell_centred(f.label, w, cell, sizeof cell);
      } else {
        cell_right(f.label, w, cell, sizeof cell);
      }
    } else if (type == 'A') {
      char text[129];
      if (check(get_alpha(schema_.record(), field, sizeof text, text))) return 1;
      cell_right(text, w, cell, sizeof cell);
    } else if (type == 'S') {
      short value = 0;
      if (check(get_short(schema_.record(), field, &value))) return 1;
      char text[16] = "";
      // A blank number leaves the text empty, which makes the cell all spaces.
      if (value != kEngineBlankShort) std::snprintf(text, sizeof text, "%d", value);
      cell_centred(text, w, cell, sizeof cell);
    } else if (type == 'D') {
      DateValue value = 0;
      if (check(get_date(schema_.record(), field, &value))) return 1;
      char text[32];
      report_date(value, text, sizeof text);
      // In the 10-byte cell 1995.1.5 takes 8 bytes, so only 2 spaces go before it.
      cell_date(text, w, cell, sizeof cell);
    } else {
      double value = 0;
      if (check(get_double(schema_.record(), field, &value))) return 1;
      char text[40];
      // Digits are dropped until the text fits: at width 10, 1234567.891 needs 11 bytes and
      // becomes 1234567.89.
      report_number(value, w, text, sizeof text);
      cell_right(text, w, cell, sizeof cell);
    }
    append(line, &n, cell);
  }
  append(line, &n, kClosing[k]);
  line[n] = '\0';
  std::memcpy(line_buffer_, line, n + 1);
  return 0;
}

// The line buffer must already hold a line of the same kind, since only the head is chosen here.
void Report::full_line(LineKind kind, int32_t row, char* out, size_t size) const {
  char head[16];
  if (kind == LineKind::data) {
    format_row_number(row, head, sizeof head);
  } else {
    copy_text(head, sizeof head, prefix(kind));
  }
  std::snprintf(out, size, "%s%s", head, line_buffer_);
}

int16_t Report::open_report_files() {
  for (int i = 0; i <= last_part_; ++i) {
    if (dos_exists(file_names_[i])) dos_remove(file_names_[i]);
    files_[i] = dos_open(file_names_[i], kDosCreate, true);
    if (files_[i] < 0) {
      // Parts created before the failure are still open and on disk; this lets the destructor
      // close and remove them.
      on_disk_ = 1;
      return fail(kErrCannotCreateText);
    }
  }
  on_disk_ = 1;
  return 0;
}

int16_t Report::write_report_files(const CaptionBlock* captions) {
  if (open_report_files()) return 1;
  int16_t failed = write_paged(captions);
  // Closing follows a failed write too, because it also closes the table.
  if (close_report_files()) failed = 1;
  return failed;
}

int16_t Report::close_report_files() {
  int16_t failed = 0;
  for (int i = 0; i < kReportMaxParts; ++i) {
    if (files_[i] >= 0 && !dos_close(files_[i])) failed = fail(kErrCannotCloseText);
    files_[i] = -1;
  }
  if (schema_.schema_close()) failed = 1;
  return failed;
}

void Report::delete_report_files() {
  for (int i = 0; i < kReportMaxParts; ++i) {
    if (files_[i] >= 0) dos_close(files_[i]);
    files_[i] = -1;
    if (dos_exists(file_names_[i])) dos_remove(file_names_[i]);
  }
  on_disk_ = 0;
}

int16_t Report::write_text(int part, const char* text, bool line_end) {
  const uint32_t length = static_cast<uint32_t>(std::strlen(text));
  // A file that takes fewer bytes than it was given would leave a cut report.
  if (dos_write(files_[part], text, length) != static_cast<int32_t>(length)) return fail(kErrCannotCreateText);
  if (line_end && dos_write(files_[part], "\n", 1) != 1) return fail(kErrCannotCreateText);
  return 0;
}
