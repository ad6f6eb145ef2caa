/*
 * Takes one statistics from its choices to its result menu. A run opens the schema, gets the
 * grouping, the sums and the time span from the dialogue or from a stored record, selects records
 * by the conditions and computes the result table from them. The steps share setup: the earlier
 * ones fill it and compute() reads it, so parameters come before selection and selection before
 * computation. The schema is closed after the computation and before the menu.
 */
#include "stats/statistics.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "query/result_table_hook.h"
#include "query/saved_conditions.h"
#include "screen/cursor.h"
#include "screen/fixed_text.h"
#include "screen/prompts.h"
#include "stats/compute.h"
#include "stats/result_menu.h"
#include "stats/row_sums.h"
#include "stats/statistics_store.h"
#include "tables/error_code.h"

namespace {

// The dates with their blank and the NUL take 23 bytes, which leaves 25 for the label. A longer
// label pushes the end of the dates out, as snprintf cuts at the size.
constexpr size_t kPeriodLabelSize = 48;

// label + " YYYY.MM.DD-YYYY.MM.DD", the period's first and last day (end is
// the day after it).
void period_label(const char* label, DateValue start, DateValue end, char out[kPeriodLabelSize]) {
  short m1 = 0, d1 = 0, y1 = 0, m2 = 0, d2 = 0, y2 = 0;
  // end is exclusive, so one day is taken off for display: a period ending at 1990.02.01 is shown
  // up to 1990.01.31. When either date cannot be decoded, the label stands alone.
  if (date_decode(start, &m1, &d1, &y1) != 0 || date_decode(end - 1, &m2, &d2, &y2) != 0) {
    std::snprintf(out, kPeriodLabelSize, "%s", label);
    return;
  }
  std::snprintf(out, kPeriodLabelSize, "%s %04d.%02d.%02d-%04d.%02d.%02d", label, y1, m1, d1, y2, m2, d2);
}

}  // namespace

Statistics::Statistics(TableId id)
    : Query(id),
      result(new (std::nothrow) StatisticsResult()),
      date_fields{},
      date_field_count(0),
      result_columns(0),
      statistics_state(0),
      dialogue_(nullptr) {
  // setup points back at this object, so it must not outlive it.
  setup.schema = this;
  for (auto& f : date_fields) f = -1;
}

// Both dialogue routines set dialogue_ to null once they have destroyed the window, so it is not
// destroyed a second time here.
Statistics::~Statistics() { window_destroy(dialogue_); }

void Statistics::collect_date_fields() {
  date_field_count = 0;
  // Field numbers are kept 1-based: a date field at index 4 is stored as 5, and readers subtract 1
  // again.
  for (int i = 0; i < field_count && i < kSchemaMaxFields; ++i)
    if (fields[i].type[0] == 'D') date_fields[date_field_count++] = static_cast<int16_t>(i + 1);
}

void Statistics::whole_time() {
  setup.time_field = -1;
  setup.comparison_basis = kNoComparison;
  setup.time_basis = kNoComparison;
  setup.periods[0] = {0, 1};
}

// The dates and the basis text are left out: load_statistics() rebuilds the text from period_count
// and time_basis, and the dates are asked again at each run.
StoredParameters Statistics::stored_parameters() const {
  StoredParameters p;
  p.grouping_field = setup.grouping_field;
  p.time_basis = setup.time_basis;
  p.comparison_basis = setup.comparison_basis;
  p.extra_count = setup.extra_count;
  p.counted_fields[0] = setup.counted_fields[0];
  p.counted_fields[1] = setup.counted_fields[1];
  p.result_columns = result_columns;
  p.time_field = setup.time_field;
  p.date_field_count = date_field_count;
  p.period_count = setup.period_count;
  return p;
}

int16_t Statistics::compute() {
  // The constructor allocates without throwing, so a lack of memory first comes to light here.
  if (!result) {
    show_error(kErrNoMemory);
    return 1;
  }
  // A handle of 0 sends the computation to source_table; otherwise the records are read in place,
  // through the filters set below.
  setup.selected_table = selection_in_place() ? table() : 0;
  setup.selected_filters = selection_filters();
  setup.selected_filter_count = selection_filter_count();
  const int16_t failed = compute_statistics(setup, result.get());
  // The selected records are not needed any more, whatever the computation gave.
  if (result_state == 1) (void)delete_result_table();
  if (failed) return 1;
  // The labels of RLTTABLE's fields are read (ENGCH and RLTTABLE opened) only for a hook.
  if (!result_table_hook_set()) return 0;
  TableSchema rlt(setup.result_table);
  if (rlt.schema_open() == 0) {
    const char* labels[kSchemaMaxFields] = {};
    for (int i = 0; i < rlt.field_count; ++i) labels[i] = rlt.fields[i].label;
    const int16_t n = rlt.field_count;
    // With a comparison both periods' columns carry the same labels: the copy
    // kept for spreadsheets names the period of each.
    char named[kSchemaMaxFields][kPeriodLabelSize] = {};
    if (setup.comparison()) {
      const int k = setup.counted();
      // Column 0 holds the row label. With one summed field (k = 1), columns 1 and 2 get the
      // statistics period and column 3 the comparison period; with two, columns 1 to 3 and 4 to 5.
      for (int i = 1; i <= 2 * k + 1 && i < n; ++i) {
        const bool statistics_period = i <= k + 1;
        const int count = setup.period_count > 0 ? setup.period_count : 1;
        const StatisticsPeriod* p = statistics_period ? setup.periods : setup.comparison_periods;
        // The span runs from the first period's start to the last one's end, so twelve months are
        // named as one year. Without row periods, count is 1 and the single period is named.
        period_label(labels[i], p[0].start, p[count - 1].end, named[i]);
        labels[i] = named[i];
      }
    }
    (void)rlt.schema_close();
    result_table_filled("statistics", table_name(setup.result_table), labels, n);
  }
  return 0;
}

int16_t Statistics::run_universal() {
  if (schema_open_full()) return 1;
  cursor_set_shape(0);
  if (statistics_dialogue() || ask_other_conditions()) {
    (void)schema_close();
    // The selection may already have been made when a later step fails, so its table is removed on
    // this way out too.
    if (result_state == 1) (void)delete_result_table();
    return 1;
  }
  if (compute()) {
    (void)schema_close();
    return 1;
  }
  (void)schema_close();
  (void)name_and_save();
  (void)show_result_menu();
  // Once the result is computed the run counts as done, even if no name was given or the menu
  // reported a failure.
  return 0;
}

int16_t Statistics::run_conditional(const char* saved_name) {
  if (schema_open_full()) return 1;
  if (load_statistics(saved_name)) {
    (void)schema_close();
    return 1;
  }
  cursor_set_shape(0);
  // Shared way out for the failures after the stored record has been loaded; it also serves those
  // that come before the condition window is opened.
  auto fail = [this]() -> int16_t {
    close_condition_window();
    (void)schema_close();
    if (result_state == 1) (void)delete_result_table();
    return 1;
  };
  if (statistics_redisplay()) return fail();
  if (condition_count > 0) {
    open_condition_window();
    if (create_conditions()) return fail();
    cursor_set_shape(0x10);
    const int16_t abandoned = enter_conditions();
    cursor_set_shape(0);
    if (abandoned) return fail();
    if (has_text_condition()) ask_fuzzy_matching();
    close_condition_window();
  }
  // The computation reads the selected records by the table's own field numbers.
  if (select_records() || compute()) return fail();
  (void)schema_close();
  (void)show_result_menu();
  return 0;
}

int16_t Statistics::ask_other_conditions() {
  if (ask_yes_no("对被统计的数据还有无其它条件", false) == YesNo::kYes) {
    open_condition_window();
    (void)choose_condition_fields();  // none chosen: every record counts
    if (create_conditions()) {
      close_condition_window();
      return 1;
    }
    if (condition_count > 0) {
      cursor_set_shape(0x10);
      const int16_t abandoned = enter_conditions();
      cursor_set_shape(0);
      if (abandoned) {
        close_condition_window();
        return 1;
      }
    }
    if (has_text_condition()) ask_fuzzy_matching();
    close_condition_window();
  }
  // Reached with or without conditions, because the computation needs a selection in either case.
  return select_records();
}

int16_t Statistics::show_result_menu() {
  if (!result) return 1;
  return statistics_result_menu(setup, *result, name, &statistics_state);
}

int16_t Statistics::load_statistics(const char* saved_name) {
  if (load_saved_flags(*this, saved_name, kSavedQueryConditions)) return 1;
  StoredParameters p;
  const StoredStatistics found = read_stored_statistics(static_cast<TableId>(table_id), saved_name, &p);
  if (found == StoredStatistics::kError) return 1;
  if (found == StoredStatistics::kNotFound) {
    show_error(kErrNoSavedStatistics);
    return 1;
  }
  auto field_ok = [this](int16_t f) { return f >= 1 && f <= field_count; };
  // A record that names fields the table does not have cannot be run.
  if (!field_ok(p.grouping_field) || !field_ok(p.counted_fields[0]) ||
      (p.extra_count != 0 && !field_ok(p.counted_fields[1])) || (p.time_field != -1 && !field_ok(p.time_field))) {
    show_error(kErrNoSavedStatistics);
    return 1;
  }
  setup.grouping_field = p.grouping_field;
  setup.time_basis = p.time_basis;
  setup.comparison_basis = p.comparison_basis;
  // Any non-zero stored count becomes 1, since counted() adds 1 to it and there are two places for
  // summed fields.
  setup.extra_count = p.extra_count ? 1 : 0;
  setup.counted_fields[0] = p.counted_fields[0];
  setup.counted_fields[1] = setup.extra_count ? p.counted_fields[1] : -1;
  result_columns = p.result_columns;
  setup.time_field = p.time_field;
  setup.period_count = p.period_count;
  // Counted anew from the open schema instead of taken from the record; the redisplay uses this
  // count to decide whether a period can be asked.
  collect_date_fields();
  copy_text(setup.time_basis_text, sizeof setup.time_basis_text, time_basis_text(p.period_count, p.time_basis));
  return 0;
}
