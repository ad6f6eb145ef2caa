// What a statistics works from (the choices of its dialogue) and what it
// produces (the result rows), as plain data: the dialogue fills the first, the
// computation the second, the result table, the reports and the charts read it.
#pragma once
#include <cstdint>

#include "platform/engine/engine.h"
#include "tables/table_directory.h"
#include "tables/table_schema.h"

constexpr int kStatisticsMaxRows = 500;
constexpr int kStatisticsMaxPeriods = 12;
constexpr int kStatisticsLabelSize = 50;  // a row label: 49 bytes and the NUL
constexpr int kCaptionLineSize = 721;
constexpr int16_t kNoComparison = 7;  // the comparison basis of a statistics without comparison

// A record belongs to the period when start <= its date < end.
struct StatisticsPeriod {
  DateValue start;
  DateValue end;
};

struct StatisticsSetup {
  const TableSchema* schema = nullptr;  // the counted table, its fields read with every ENGCH attribute
  int16_t grouping_field = -1;          // 1-based field numbers, as in the schema
  int16_t counted_fields[2] = {-1, -1};
  int16_t extra_count = 0;   // 1 when two fields are summed
  int16_t time_field = -1;   // the date field that places a record in time; -1: none
  int16_t period_count = 0;  // 12 or 4 when the rows are the months or quarters of a year
  int16_t time_basis = kNoComparison;
  int16_t comparison_basis = kNoComparison;
  char time_basis_text[17] = {};  // the list text: "按每年度季度统计" has 16 bytes
  StatisticsPeriod periods[kStatisticsMaxPeriods] = {};
  StatisticsPeriod comparison_periods[kStatisticsMaxPeriods] = {};
  char period_labels[kStatisticsMaxPeriods][kStatisticsLabelSize] = {};
  TableId source_table = kTmpTable;  // the selected records
  // When set, the selected records are read where they are, and TMPTABLE is
  // not made: the records of this open table that pass these filters.
  TableHandle selected_table = 0;
  const EngineFilter* selected_filters = nullptr;
  short selected_filter_count = 0;
  TableId result_table = kResultTable;

  bool comparison() const { return comparison_basis != kNoComparison; }
  int counted() const { return extra_count + 1; }
};

struct StatisticsResult {
  int16_t row_count = 0;
  double sums[2][kStatisticsMaxRows] = {};
  double comparison_sums[2][kStatisticsMaxRows] = {};
  // Whether a row's sums count in the totals of the statistics period and of the
  // comparison period: a group counts in a period where it is a row of that
  // period alone, so a comparison never changes the statistics period's totals.
  bool in_totals[kStatisticsMaxRows] = {};
  bool in_comparison_totals[kStatisticsMaxRows] = {};
  double shares[kStatisticsMaxRows] = {};
  double comparison_shares[kStatisticsMaxRows] = {};
  double differences[2][kStatisticsMaxRows] = {};
  double change_ratios[2][kStatisticsMaxRows] = {};
  char row_labels[kStatisticsMaxRows][kStatisticsLabelSize] = {};
  double totals[2] = {};
  double comparison_totals[2] = {};
  double total_change_ratios[2] = {};
  int16_t result_created = 0;
  int16_t result_columns = 0;
  char caption[3][kCaptionLineSize] = {};

  void clear();
};
