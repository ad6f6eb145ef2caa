// The pieces of a boxed report line that need no table: column widths, the
// cell texts with their alignment, line widths, and the cuts that split a line
// too wide for the printer into parts.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/engine/engine.h"

constexpr int kReportMaxLine = 720;  // bytes of a report line, without the NUL
constexpr int kReportLineBuffer = 722;
constexpr int kReportPrintWidth = 132;  // the widest line a printer takes
constexpr int kReportPartBuffer = 148;
constexpr int kReportMaxParts = 4;
constexpr int kReportMaxCuts = 10;
constexpr int kReportPrefixBytes = 6;  // the row-number column
constexpr int kReportEdgeBytes = 2;    // a box character
constexpr int32_t kReportMaxRow = 9999;

enum class LineKind : uint8_t { top = 1, labels = 2, separator = 3, data = 4, bottom = 5 };

// Bytes of a field's cell: 'A' fields their width but at least 8, every other
// type 10. An odd width is rounded up so a border cell holds whole "━".
int32_t column_width(const char* type);
// Bytes of a full line (prefix, every field's edge and cell, the closing edge)
// for these types.
int32_t full_line_width(const char* const* types, int count);

// A cell of exactly width bytes, NUL-terminated in out (size > width).
// Right-aligned text; a text wider than the cell is cut on a character boundary.
void cell_right(const char* text, int32_t width, char* out, size_t size);
// Centred: the odd space goes before the text.
void cell_centred(const char* text, int32_t width, char* out, size_t size);
// Left-aligned, padded with spaces on the right.
void cell_left(const char* text, int32_t width, char* out, size_t size);
// The date cell: up to 4 spaces before the text, then padded to the width.
void cell_date(const char* text, int32_t width, char* out, size_t size);

// General notation with at most 10 significant digits, with fewer where needed
// so that the text fits in width bytes. A blank value (NaN) gives "".
void report_number(double value, int32_t width, char* out, size_t size);
// year.month.day without leading zeros ("1995.1.5"); a blank date gives "".
void report_date(DateValue date, char* out, size_t size);
// "┃" and the row number, padded on the right to 6 bytes.
void format_row_number(int32_t row, char* out, size_t size);

// Where a line of width bytes is cut into parts that each fit the printer.
// edges are the byte offsets of the "┳" of the top border (ascending).
struct SplitPlan {
  int16_t last_part = 0;              // parts - 1
  int16_t cuts[kReportMaxCuts] = {};  // offset at which part j + 1 begins
};
enum class SplitResult : uint8_t { fits, split, too_wide_field, too_many_parts };
// Every part is at most limit bytes: the first is its bytes up to the cut plus
// an edge; a later one repeats the 8 bytes of the row-number column and the
// first edge, then its bytes after the cut's edge; the last keeps the line's
// own closing edge. The cuts are those of a scan along the top border that ends
// the first part before byte limit - 2 (at most limit - 2 bytes) and each later
// one before the next multiple of the limit; where those parts would not fit,
// each part is made as wide as fits instead.
SplitResult plan_split(const char* top_line, int32_t width, int32_t limit, SplitPlan* plan);
// The offsets of every "┳" in a top border, two bytes at a time from offset 0.
int find_top_edges(const char* top_line, int32_t width, int32_t* edges, int max_edges);
// Part `part` of a full line, closed with `edge` (2 bytes); NUL-terminated,
// never longer than size - 1.
void split_part(const char* line, const SplitPlan& plan, int part, const char* edge, char* out, size_t size);
// Bytes of part `part` of a line of `width` bytes.
int32_t part_width(const SplitPlan& plan, int part, int32_t width);
