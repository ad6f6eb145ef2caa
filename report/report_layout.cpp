#include "report/report_layout.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Bytes of text that fit in width without cutting a double-byte character.
size_t fitting_length(const char* text, int32_t width) {
  size_t n = 0;
  size_t length = std::strlen(text);
  // A high byte is half of a pair only when another high byte follows; a lone one counts as one
  // byte. "中文" in width 3 stops at 2, because the second pair would end at 4.
  while (n < length) {
    bool pair = (static_cast<unsigned char>(text[n]) & 0x80) && n + 1 < length &&
                (static_cast<unsigned char>(text[n + 1]) & 0x80);
    size_t step = pair ? 2 : 1;
    if (n + step > static_cast<size_t>(width)) break;
    n += step;
  }
  return n;
}

// spaces before, the text (cut to fit), spaces after, exactly width bytes.
void place(const char* text, int32_t width, int32_t before, char* out, size_t size) {
  if (size == 0) return;
  if (width < 0) width = 0;
  if (static_cast<size_t>(width) > size - 1) width = static_cast<int32_t>(size - 1);
  size_t n = fitting_length(text, width);
  // Clamped after the text is cut, so before + n never exceeds width and the copy stays inside the
  // padded cell.
  if (before > width - static_cast<int32_t>(n)) before = width - static_cast<int32_t>(n);
  if (before < 0) before = 0;
  std::memset(out, ' ', static_cast<size_t>(width));
  std::memcpy(out + before, text, n);
  out[width] = '\0';
}

}  // namespace

int32_t column_width(const char* type) {
  // "A25" gives 26, "A5" gives 8, and a null type gets the default 10.
  if (!type || type[0] != 'A') return 10;
  int32_t w = static_cast<int32_t>(std::strtol(type + 1, nullptr, 10));
  if (w < 8) w = 8;
  if (w % 2) ++w;
  return w;
}

int32_t full_line_width(const char* const* types, int count) {
  // The prefix and the closing edge come first: "A25" and one non-'A' field make 8 + (2 + 26) + (2
  // + 10) = 48.
  int32_t width = kReportPrefixBytes + kReportEdgeBytes;
  for (int i = 0; i < count; ++i) width += kReportEdgeBytes + column_width(types[i]);
  return width;
}

void cell_right(const char* text, int32_t width, char* out, size_t size) {
  place(text, width, width - static_cast<int32_t>(fitting_length(text, width)), out, size);
}

void cell_centred(const char* text, int32_t width, char* out, size_t size) {
  int32_t rest = width - static_cast<int32_t>(fitting_length(text, width));
  place(text, width, (rest + 1) / 2, out, size);
}

void cell_left(const char* text, int32_t width, char* out, size_t size) { place(text, width, 0, out, size); }

void cell_date(const char* text, int32_t width, char* out, size_t size) {
  int32_t rest = width - static_cast<int32_t>(fitting_length(text, width));
  // "1995.1.5" in width 10 leaves only 2 spare bytes, so it starts at 2 instead of 4.
  place(text, width, rest < 4 ? rest : 4, out, size);
}

void report_number(double value, int32_t width, char* out, size_t size) {
  if (size == 0) return;
  out[0] = '\0';
  if (std::isnan(value)) return;
  // Precision drops one digit at a time until the text fits: 1234567.891 in width 10 is 11 bytes
  // with 10 digits, then fits as "1234567.89". If even one digit is too long, that last text stays
  // in out.
  for (int digits = 10; digits >= 1; --digits) {
    std::snprintf(out, size, "%.*g", digits, value);
    if (static_cast<int32_t>(std::strlen(out)) <= width) return;
  }
}

void report_date(DateValue date, char* out, size_t size) {
  if (size == 0) return;
  out[0] = '\0';
  short month = 0, day = 0, year = 0;
  if (date == kEngineBlankDate || date_decode(date, &month, &day, &year) != 0) return;
  if (year < 100) year = static_cast<short>(year + 1900);
  std::snprintf(out, size, "%d.%d.%d", year, month, day);
}

void format_row_number(int32_t row, char* out, size_t size) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", static_cast<int>(row));
  char cell[8];
  // Four bytes hold rows up to kReportMaxRow; with the 2-byte edge this makes the 6-byte prefix,
  // so row 12 has two spaces after it.
  cell_left(digits, 4, cell, sizeof cell);
  std::snprintf(out, size, "┃%s", cell);
}

int find_top_edges(const char* top_line, int32_t width, int32_t* edges, int max_edges) {
  static const char kEdge[] = "┳";
  int n = 0;
  // Border characters start at even offsets; stepping by one byte could match the end of one
  // character with the start of the next.
  for (int32_t p = 0; p + 1 < width && n < max_edges; p += 2) {
    if (top_line[p] == kEdge[0] && top_line[p + 1] == kEdge[1]) edges[n++] = p;
  }
  return n;
}

int32_t part_width(const SplitPlan& plan, int part, int32_t width) {
  if (plan.last_part == 0) return width;
  if (part == 0) return plan.cuts[0] + kReportEdgeBytes;
  // The repeated 8 bytes replace the 2-byte edge at the cut, hence + 6 here; a middle part also
  // gains a closing edge, hence + 8.
  if (part == plan.last_part) return width - plan.cuts[part - 1] + kReportPrefixBytes;
  return plan.cuts[part] - plan.cuts[part - 1] + 8;
}

namespace {

// The cuts of the scan along the top border: an edge stays the candidate while
// it lies before the end of the n-th printer width (p + 2 < limit * (n + 1))
// and less than a printer width after the last cut; the first edge that does
// not ends part n at the candidate. True when every part of that plan fits the
// limit, each cut lies after the one before, and there are at most four parts;
// then *plan holds it.
bool scan_cuts(const int32_t* edges, int count, int32_t width, int32_t limit, SplitPlan* plan) {
  SplitPlan scanned;
  int16_t n = 0;
  int32_t candidate = 0;
  for (int e = 0; e < count; ++e) {
    int32_t p = edges[e];
    int32_t prev = n == 0 ? 0 : scanned.cuts[n - 1];
    if (p + 2 < limit * (n + 1) && p - prev < limit) {
      candidate = p;
      continue;
    }
    if (n + 1 >= kReportMaxParts) return false;
    if (n > 0 && candidate <= scanned.cuts[n - 1]) return false;  // the same place cut twice
    scanned.cuts[n++] = static_cast<int16_t>(candidate);
  }
  if (n == 0) return false;  // the whole line would be one part, wider than the limit
  scanned.last_part = n;
  for (int part = 0; part <= n; ++part)
    if (part_width(scanned, part, width) > limit) return false;
  *plan = scanned;
  return true;
}

}  // namespace

SplitResult plan_split(const char* top_line, int32_t width, int32_t limit, SplitPlan* plan) {
  *plan = SplitPlan{};
  if (width <= limit) return SplitResult::fits;
  int32_t edges[kReportLineBuffer / 2];
  int count = find_top_edges(top_line, width, edges, static_cast<int>(sizeof edges / sizeof edges[0]));
  if (scan_cuts(edges, count, width, limit, plan)) return SplitResult::split;
  // Where the scan's parts do not fit: each part as wide as fits, at most four.
  int16_t parts = 0;  // cuts chosen so far
  for (;;) {
    if (parts > 0) {
      plan->last_part = parts;
      if (part_width(*plan, parts, width) <= limit) return SplitResult::split;
    }
    if (parts + 1 >= kReportMaxParts) {
      *plan = SplitPlan{};
      return SplitResult::too_many_parts;
    }
    int32_t start = parts == 0 ? kReportPrefixBytes : plan->cuts[parts - 1];
    int32_t best = -1;
    for (int e = 0; e < count; ++e) {
      int32_t p = edges[e];
      if (p <= start) continue;
      int32_t w = parts == 0 ? p + kReportEdgeBytes : p - start + 8;
      if (w <= limit) best = p;
    }
    if (best < 0) {
      *plan = SplitPlan{};
      return SplitResult::too_wide_field;
    }
    plan->cuts[parts++] = static_cast<int16_t>(best);
  }
}

void split_part(const char* line, const SplitPlan& plan, int part, const char* edge, char* out, size_t size) {
  if (size == 0) return;
  size_t length = std::strlen(line);
  size_t n = 0;
  auto put = [&](const char* from, size_t count) {
    if (count > size - 1 - n) count = size - 1 - n;
    std::memcpy(out + n, from, count);
    n += count;
  };
  auto put_range = [&](size_t begin, size_t end) {
    if (end > length) end = length;
    if (begin < end) put(line + begin, end - begin);
  };
  if (plan.last_part == 0) {
    put_range(0, length);
  } else if (part == 0) {
    put_range(0, static_cast<size_t>(plan.cuts[0]));
    put(edge, 2);
  } else {
    put_range(0, 8);
    // The 8 repeated bytes already end with an edge, so the one at the cut is skipped.
    size_t begin = static_cast<size_t>(plan.cuts[part - 1]) + 2;
    if (part == plan.last_part) {
      put_range(begin, length);
    } else {
      put_range(begin, static_cast<size_t>(plan.cuts[part]));
      put(edge, 2);
    }
  }
  out[n] = '\0';
}
