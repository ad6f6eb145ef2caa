#include "stats/row_sums.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/engine_codes.h"
#include "tables/error_code.h"
#include "tables/open_table.h"

namespace {

constexpr int kTextSize = 256;     // an alpha field of any width and its NUL
constexpr long kMarkEvery = 4096;  // records between two reports of progress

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

// What the sums need of one selected record: its time value, its grouping
// value (a date or a text) and its counted values (NaN when blank).
struct SelectedRecord {
  DateValue when = 0;
  DateValue grouping_date = 0;
  const char* text = "";
  double counted[2] = {0, 0};
};

void add_counted(const StatisticsSetup& setup, const SelectedRecord& r, Sums* into) {
  for (int j = 0; j < setup.counted(); ++j) {
    const double v = value_or_zero(r.counted[j]);
    if (in_period(setup.periods[0], r.when)) into->period[j] += v;
    if (setup.comparison() && in_period(setup.comparison_periods[0], r.when)) into->comparison[j] += v;
  }
}

bool in_any_period(const StatisticsSetup& setup, DateValue when) {
  return in_period(setup.periods[0], when) || (setup.comparison() && in_period(setup.comparison_periods[0], when));
}

void tell_progress(const SumsProgress& progress) {
  if (progress) progress();
}

// Walks every record of an open table: visit(record) for each, 0 at the end or
// the first error (shown). An empty table is the engine's error when its first
// record is sought, unless empty_ok.
template <typename Visit>
short walk_records(TableHandle table, RecordHandle record, bool empty_ok, const SumsProgress& progress, Visit visit) {
  short code = record_first(table);
  if (code == kEngineEmptyTable && empty_ok) return 0;
  if (code) return show_error(code);
  long seen = 0;
  do {
    code = record_get(table, record);
    if (!code) code = visit();
    if (code) return show_error(code);
    if (++seen % kMarkEvery == 0) tell_progress(progress);
  } while ((code = record_next(table)) == 0);
  return code == kEngineEndOfTable ? 0 : show_error(code);
}

// Reads one selected record from a record buffer of TMPTABLE.
short read_selected(const StatisticsSetup& setup, bool grouping_is_date, RecordHandle record, char* text,
                    SelectedRecord* out) {
  *out = SelectedRecord{};
  short code = grouping_is_date ? get_date(record, setup.grouping_field, &out->grouping_date)
                                : get_alpha(record, setup.grouping_field, kTextSize, text);
  out->text = text;
  if (!code && setup.time_field > 0) code = get_date(record, setup.time_field, &out->when);
  for (int j = 0; !code && j < setup.counted(); ++j)
    code = get_double(record, setup.counted_fields[j], &out->counted[j]);
  return code;
}

// Visits every record of TMPTABLE in order; 0 at the end, or 1 after the
// first error was shown. No record at all is the engine's error of an empty table.
template <typename Visit>
short walk_selected(const StatisticsSetup& setup, bool grouping_is_date, const SumsProgress& progress, Visit visit) {
  char text[kTextSize];
  SelectedRecord r;
  OpenTable t;
  if (show_error(t.open(table_name(setup.source_table)))) return 1;
  short code = walk_records(t.table(), t.record(), false, progress, [&]() -> short {
    short c = read_selected(setup, grouping_is_date, t.record(), text, &r);
    return c ? c : visit(r);
  });
  return code || show_error(t.close()) ? 1 : 0;
}

// A stop code of a visit that only looks whether there is a record.
constexpr short kStopAtFirst = -1;

// Whether any record of the table passes the filters; the engine's code.
short any_selected(const StatisticsSetup& setup, bool* any) {
  const FieldHandle first = setup.grouping_field;
  const short code = table_select_each(
      setup.selected_table, 1, &first, setup.selected_filter_count, setup.selected_filters,
      [](void*, const EngineValue*) -> short { return kStopAtFirst; }, nullptr);
  *any = code == kStopAtFirst;
  return code == kStopAtFirst ? 0 : code;
}

// What the sums of a group are taken into: its value (empty without a
// grouping) and the sums asked, in their order.
using TakeSums = std::function<void(const std::string& group, const double* sums)>;

// The sums of the selected records where they are, by the grouping field
// (0: one group), in one call of the engine; 0, or 1 after an error was
// shown. narrow (when not null) is one more filter that lets through at least
// every record a sum counts: a date range around the periods. No record at
// all is the engine's error of an empty table; none in the periods is not.
short sums_in_place(const StatisticsSetup& setup, FieldHandle grouping, bool groups_in_order,
                    const EngineFilter* narrow, const std::vector<EngineSum>& sums, const SumsProgress& progress,
                    const TakeSums& take) {
  EngineFilter filters[kSchemaMaxFields + 1];
  short filter_count = 0;
  for (short i = 0; i < setup.selected_filter_count && i < kSchemaMaxFields; ++i)
    filters[filter_count++] = setup.selected_filters[i];
  if (narrow) filters[filter_count++] = *narrow;
  struct Taking {
    const TakeSums& take;
    const SumsProgress& progress;
    bool any = false;
    std::string group;
  } taking{take, progress, false, {}};
  EngineSumsRequest q;
  q.group_field = grouping;
  q.groups_in_order = groups_in_order;
  q.sum_count = static_cast<short>(sums.size());
  q.sums = sums.data();
  q.filter_count = filter_count;
  q.filters = filters;
  q.context = &taking;
  q.visit = [](void* context, const EngineValue& group, const double* values) -> short {
    Taking& t = *static_cast<Taking*>(context);
    t.any = true;
    t.group.assign(group.text, group.length);
    t.take(t.group, values);
    return 0;
  };
  q.progress = [](void* context) { tell_progress(static_cast<Taking*>(context)->progress); };
  if (short code = table_select_sums(setup.selected_table, q)) return show_error(code) ? 1 : 0;
  if (!taking.any) {
    bool any = false;
    if (narrow) {
      if (short c = any_selected(setup, &any)) return show_error(c) ? 1 : 0;
    }
    if (!any) return show_error(kEngineEmptyTable) ? 1 : 0;
  }
  return 0;
}

// A sum of field over the records whose date lies in period.
EngineSum sum_in(FieldHandle field, FieldHandle date_field, const StatisticsPeriod& period) {
  EngineSum s;
  s.field = field;
  s.date_field = date_field;
  s.from = period.start;
  s.to = period.end - 1;  // a period ends before its end day
  return s;
}

// A date range on field that holds every day of the periods given.
EngineFilter covering_range(FieldHandle field, const StatisticsPeriod* periods, int count) {
  EngineFilter f;
  f.field = field;
  f.from = periods[0].start;
  f.to = periods[0].end;
  for (int i = 1; i < count; ++i) {
    if (periods[i].start < f.from) f.from = periods[i].start;
    if (periods[i].end > f.to) f.to = periods[i].end;
  }
  f.to -= 1;  // the periods end before their end day
  return f;
}

// The range of the periods and of the comparison periods together.
EngineFilter covering_both(const StatisticsSetup& setup, FieldHandle field, int count) {
  EngineFilter f = covering_range(field, setup.periods, count);
  if (setup.comparison()) {
    const EngineFilter c = covering_range(field, setup.comparison_periods, count);
    if (c.from < f.from) f.from = c.from;
    if (c.to > f.to) f.to = c.to;
  }
  return f;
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
  // Every candidate's sums back to nothing.
  void clear_sums() {
    for (Sums& s : sums_) s = Sums{};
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
  return walk_records(t.table(), t.record(), true, {}, [&]() -> short {
    short c = get_alpha(t.record(), 1, kTextSize, text);
    if (!c) out->add(text);
    return c;
  });
}

// The distinct values of a field of an open table, in order of first occurrence.
short read_distinct(TableHandle table, RecordHandle record, int16_t field, Candidates* out) {
  char text[kTextSize];
  return walk_records(table, record, true, {}, [&]() -> short {
    short c = get_alpha(record, field, kTextSize, text);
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
    if (info.kind == 'Z') {
      if (related.schema_close()) return 1;
      *every_row = true;
      return read_codes(info.number, out);
    }
    // The values are read from the related table as it stands open.
    const short code = read_distinct(related.table(), related.record(), field, out);
    if (related.schema_close()) return 1;
    return code;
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

int16_t period_rows_sum(const StatisticsSetup& setup, StatisticsResult* result, const SumsProgress& progress) {
  result->row_count = 0;
  int periods = setup.period_count;
  if (periods < 1 || periods > kStatisticsMaxPeriods) return 1;
  Sums sums[kStatisticsMaxPeriods];
  const EngineFilter narrow = covering_both(setup, setup.grouping_field, periods);
  auto add = [&](const SelectedRecord& r) -> short {
    const DateValue d = r.grouping_date;
    for (int i = 0; i < periods; ++i) {
      bool here = in_period(setup.periods[i], d);
      bool there = setup.comparison() && in_period(setup.comparison_periods[i], d);
      if (!here && !there) continue;
      for (int j = 0; j < setup.counted(); ++j) {
        if (here) sums[i].period[j] += value_or_zero(r.counted[j]);
        if (there) sums[i].comparison[j] += value_or_zero(r.counted[j]);
      }
    }
    return 0;
  };
  short code = 0;
  if (setup.selected_table == 0) {
    code = walk_selected(setup, true, progress, add);
  } else {
    // The sums of each period (and comparison period) by the grouping date.
    std::vector<EngineSum> asked;
    for (int i = 0; i < periods; ++i)
      for (int j = 0; j < setup.counted(); ++j) {
        asked.push_back(sum_in(setup.counted_fields[j], setup.grouping_field, setup.periods[i]));
        if (setup.comparison())
          asked.push_back(sum_in(setup.counted_fields[j], setup.grouping_field, setup.comparison_periods[i]));
      }
    code = sums_in_place(setup, 0, false, &narrow, asked, progress, [&](const std::string&, const double* v) {
      size_t k = 0;
      for (int i = 0; i < periods; ++i)
        for (int j = 0; j < setup.counted(); ++j) {
          sums[i].period[j] = v[k++];
          if (setup.comparison()) sums[i].comparison[j] = v[k++];
        }
    });
  }
  tell_progress(progress);
  if (code) return 1;
  for (int i = 0; i < periods; ++i) keep_row(result, setup.period_labels[i], sums[i], true, true);
  return 0;
}

int16_t group_rows_sum(const StatisticsSetup& setup, StatisticsResult* result, const SumsProgress& progress) {
  result->row_count = 0;
  const FieldInfo& grouping = setup.schema->fields[setup.grouping_field - 1];
  Candidates candidates;
  bool open_ended = false, every_row = false;
  if (collect_candidates(grouping, &candidates, &open_ended, &every_row)) return 1;
  std::string key;
  // A record outside the periods counts only where its value may be a new row.
  const EngineFilter narrow = covering_both(setup, setup.time_field, 1);
  const bool narrowed = !open_ended && setup.time_field > 0;
  auto add = [&](const SelectedRecord& r) -> short {
    // With a fixed set of candidates a record outside both periods adds nothing;
    // otherwise its value still takes its place in the order of first occurrence.
    if (!open_ended && !in_any_period(setup, r.when)) return 0;
    key.assign(r.text);
    Sums* s = candidates.find(key);
    if (!s) {
      if (!open_ended) return 0;
      candidates.add(key);
      s = candidates.find(key);
    }
    add_counted(setup, r, s);
    return 0;
  };
  short code = 0;
  if (setup.selected_table == 0) {
    code = walk_selected(setup, false, progress, add);
  } else {
    // The sums of each value in the period (and the comparison period) by the
    // time field; a new value is a candidate in the order of its first record.
    std::vector<EngineSum> asked;
    std::vector<int> at[2];  // where each counted field's sums are among those asked, -1 for none
    for (int j = 0; j < setup.counted(); ++j)
      for (int c = 0; c < (setup.comparison() ? 2 : 1); ++c) {
        const StatisticsPeriod& p = c == 0 ? setup.periods[0] : setup.comparison_periods[0];
        if (setup.time_field > 0) {
          at[c].push_back(static_cast<int>(asked.size()));
          asked.push_back(sum_in(setup.counted_fields[j], setup.time_field, p));
        } else if (in_period(p, 0)) {  // no time field: each record's time counts as 0
          at[c].push_back(static_cast<int>(asked.size()));
          asked.push_back(EngineSum{setup.counted_fields[j], 0, 0, 0});
        } else {
          at[c].push_back(-1);
        }
      }
    code = sums_in_place(setup, setup.grouping_field, open_ended, narrowed ? &narrow : nullptr, asked, progress,
                         [&](const std::string& value, const double* v) {
                           Sums* s = candidates.find(value);
                           if (!s) {
                             if (!open_ended) return;
                             candidates.add(value);
                             s = candidates.find(value);
                           }
                           for (int j = 0; j < setup.counted(); ++j) {
                             if (at[0][j] >= 0) s->period[j] += v[at[0][j]];
                             if (setup.comparison() && at[1][j] >= 0) s->comparison[j] += v[at[1][j]];
                           }
                         });
  }
  tell_progress(progress);
  if (code) return 1;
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
    if (labels) std::snprintf(labels[i], kStatisticsLabelSize, period_count == 4 ? "第%d季度" : "第%d月份", i + 1);
  }
  return 0;
}
