#include "stats/row_sums.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/engine_codes.h"
#include "tables/open_table.h"
#include "stats/progress_mark.h"
#include "tables/error_code.h"

namespace {

constexpr int kTextSize = 256;         // an alpha field of any width and its NUL
constexpr long kMarkEvery = 4096;      // records between two turns of the arrow

struct Sums {
  double period[2] = {0, 0};
  double comparison[2] = {0, 0};
};

bool in_period(const StatisticsPeriod& p, DateValue d) { return p.start <= d && d < p.end; }

// A blank number counts as nothing.
double value_or_zero(double v) { return std::isnan(v) ? 0 : v; }

// The label of a row: at most 49 bytes, never half a double-byte character.
void copy_label(char* out, const char* text) {
  size_t n = 0, limit = kStatisticsLabelSize - 1;
  while (text[n] && n < limit) {
    bool pair = (static_cast<unsigned char>(text[n]) & 0x80) && (static_cast<unsigned char>(text[n + 1]) & 0x80);
    if (pair && n + 2 > limit) break;
    n += pair ? 2 : 1;
  }
  std::memcpy(out, text, n);
  out[n] = '\0';
}

// One record of the selected records: its time value and counted values.
struct RecordReader {
  const StatisticsSetup& setup;
  RecordHandle record;
  short read_counted(Sums* into, DateValue when) const {
    for (int j = 0; j < setup.counted(); ++j) {
      double v = 0;
      short code = get_double(record, setup.counted_fields[j], &v);
      if (code) return code;
      v = value_or_zero(v);
      if (in_period(setup.periods[0], when)) into->period[j] += v;
      if (setup.comparison() && in_period(setup.comparison_periods[0], when)) into->comparison[j] += v;
    }
    return 0;
  }
  bool in_any_period(DateValue when) const {
    return in_period(setup.periods[0], when) || (setup.comparison() && in_period(setup.comparison_periods[0], when));
  }
  short time_value(DateValue* out) const {
    *out = 0;
    return setup.time_field > 0 ? get_date(record, setup.time_field, out) : 0;
  }
};

// Walks every record of an open table: visit(record) for each, 0 at the end or
// the first error (shown). An empty table is the engine's error when its first
// record is sought, unless empty_ok.
template <typename Visit>
short walk_records(const OpenTable& t, bool empty_ok, const Window* wait_window, Visit visit) {
  short code = record_first(t.table());
  if (code == kEngineEmptyTable && empty_ok) return 0;
  if (code) return show_error(code);
  long seen = 0;
  do {
    code = record_get(t.table(), t.record());
    if (!code) code = visit();
    if (code) return show_error(code);
    if (++seen % kMarkEvery == 0) draw_progress_mark(wait_window);
  } while ((code = record_next(t.table())) == 0);
  return code == kEngineEndOfTable ? 0 : show_error(code);
}

// The candidate values of a grouping and what has been summed for each.
class Candidates {
 public:
  // Adds a value in order; a value seen before adds a row sharing its sums.
  void add(std::string_view text) {
    auto it = index_.find(std::string(text));
    if (it == index_.end()) {
      it = index_.emplace(std::string(text), static_cast<int>(sums_.size())).first;
      sums_.emplace_back();
      texts_.emplace_back(text);
    }
    order_.push_back(it->second);
  }
  // The sums of a value, or null when it is not a candidate.
  Sums* find(const std::string& text) {
    auto it = index_.find(text);
    return it == index_.end() ? nullptr : &sums_[static_cast<size_t>(it->second)];
  }
  size_t size() const { return order_.size(); }
  const Sums& sums(size_t i) const { return sums_[static_cast<size_t>(order_[i])]; }
  const std::string& text(size_t i) const { return texts_[static_cast<size_t>(order_[i])]; }

 private:
  std::unordered_map<std::string, int> index_;
  std::vector<Sums> sums_;
  std::vector<std::string> texts_;
  std::vector<int> order_;
};

// Field 1 of every record of a code table, in table order.
short read_codes(TableId code_table, Candidates* out) {
  OpenTable t;
  short code = show_error(t.open(table_name(code_table)));
  if (code) return code;
  char text[kTextSize];
  return walk_records(t, true, nullptr, [&]() -> short {
    short c = get_alpha(t.record(), 1, kTextSize, text);
    if (!c) out->add(text);
    return c;
  });
}

// The distinct values of a field of a table, in order of first occurrence.
short read_distinct(TableId table, int16_t field, Candidates* out) {
  OpenTable t;
  short code = show_error(t.open(table_name(table)));
  if (code) return code;
  char text[kTextSize];
  return walk_records(t, true, nullptr, [&]() -> short {
    short c = get_alpha(t.record(), field, kTextSize, text);
    if (!c && !out->find(text)) out->add(text);
    return c;
  });
}

// Where the candidates of a grouping come from; *open_ended when every new value
// of the selected records is one, *every_row when every candidate is a row.
short collect_candidates(const FieldInfo& grouping, Candidates* out, bool* open_ended, bool* every_row) {
  *open_ended = false;
  *every_row = false;
  if (grouping.kind == 'Z') {
    *every_row = true;
    return read_codes(grouping.number, out);
  }
  if (grouping.kind == 'G' || grouping.kind == 'X') {
    TableSchema related(grouping.number);
    if (related.schema_open_full()) return 1;
    int16_t field = static_cast<int16_t>(grouping.code[0] - 'A' + 1);
    if (field < 1 || field > related.field_count) return show_error(kErrChooser);
    const FieldInfo& info = related.fields[field - 1];
    if (related.schema_close()) return 1;
    if (info.kind == 'Z') {
      *every_row = true;
      return read_codes(info.number, out);
    }
    return read_distinct(grouping.number, field, out);
  }
  *open_ended = true;
  return 0;
}

void keep_row(StatisticsResult* result, const char* label, const Sums& s, bool in_totals, bool in_comparison_totals) {
  int16_t i = result->row_count++;
  copy_label(result->row_labels[i], label);
  result->in_totals[i] = in_totals;
  result->in_comparison_totals[i] = in_comparison_totals;
  for (int j = 0; j < 2; ++j) {
    result->sums[j][i] = s.period[j];
    result->comparison_sums[j][i] = s.comparison[j];
  }
}

}  // namespace

int16_t period_rows_sum(const StatisticsSetup& setup, StatisticsResult* result, const Window* wait_window) {
  result->row_count = 0;
  int periods = setup.period_count;
  if (periods < 1 || periods > kStatisticsMaxPeriods) return 1;
  Sums sums[kStatisticsMaxPeriods];
  OpenTable t;
  if (show_error(t.open(table_name(setup.source_table)))) return 1;
  short code = walk_records(t, false, wait_window, [&]() -> short {
    DateValue d = 0;
    short c = get_date(t.record(), setup.grouping_field, &d);
    for (int i = 0; !c && i < periods; ++i) {
      bool here = in_period(setup.periods[i], d);
      bool there = setup.comparison() && in_period(setup.comparison_periods[i], d);
      if (!here && !there) continue;
      for (int j = 0; !c && j < setup.counted(); ++j) {
        double v = 0;
        c = get_double(t.record(), setup.counted_fields[j], &v);
        if (here) sums[i].period[j] += value_or_zero(v);
        if (there) sums[i].comparison[j] += value_or_zero(v);
      }
    }
    return c;
  });
  draw_progress_mark(wait_window);
  if (code || show_error(t.close())) return 1;
  for (int i = 0; i < periods; ++i) keep_row(result, setup.period_labels[i], sums[i], true, true);
  return 0;
}

int16_t group_rows_sum(const StatisticsSetup& setup, StatisticsResult* result, const Window* wait_window) {
  result->row_count = 0;
  const FieldInfo& grouping = setup.schema->fields[setup.grouping_field - 1];
  Candidates candidates;
  bool open_ended = false, every_row = false;
  if (collect_candidates(grouping, &candidates, &open_ended, &every_row)) return 1;
  OpenTable t;
  if (show_error(t.open(table_name(setup.source_table)))) return 1;
  RecordReader reader{setup, t.record()};
  char text[kTextSize];
  std::string key;
  short code = walk_records(t, false, wait_window, [&]() -> short {
    DateValue when = 0;
    short c = reader.time_value(&when);
    if (c) return c;
    // With a fixed set of candidates a record outside both periods adds nothing;
    // otherwise its value still takes its place in the order of first occurrence.
    if (!open_ended && !reader.in_any_period(when)) return 0;
    c = get_alpha(t.record(), setup.grouping_field, kTextSize, text);
    if (c) return c;
    key.assign(text);
    Sums* s = candidates.find(key);
    if (!s) {
      if (!open_ended) return 0;
      candidates.add(key);
      s = candidates.find(key);
    }
    return reader.read_counted(s, when);
  });
  draw_progress_mark(wait_window);
  if (code || show_error(t.close())) return 1;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const Sums& s = candidates.sums(i);
    // A group is a row of a period when its first sum there is above 0; with a
    // comparison a row of either period is shown, and counts in the totals of
    // the periods it is a row of.
    bool here = every_row || s.period[0] > 0;
    bool there = setup.comparison() && (every_row || s.comparison[0] > 0);
    if (!here && !there) continue;
    if (result->row_count >= kStatisticsMaxRows) {
      result->row_count = 0;
      return kErrTooManyStatistics;
    }
    keep_row(result, candidates.text(i).c_str(), s, here, there);
  }
  return 0;
}

int16_t build_year_periods(int16_t year, int16_t period_count, StatisticsPeriod* periods,
                           char (*labels)[kStatisticsLabelSize]) {
  int months = period_count == 4 ? 3 : 1;
  for (int i = 0; i < period_count; ++i) {
    int first = 1 + i * months, next = first + months;
    short code = date_encode(static_cast<short>(first), 1, year, &periods[i].start);
    if (!code)
      code = next > 12 ? date_encode(1, 1, static_cast<short>(year + 1), &periods[i].end)
                       : date_encode(static_cast<short>(next), 1, year, &periods[i].end);
    if (code) return code;
    if (labels)
      std::snprintf(labels[i], kStatisticsLabelSize, period_count == 4 ? "第%d季度" : "第%d月份", i + 1);
  }
  return 0;
}
