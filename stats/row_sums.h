// The sums of the result rows, read from the selected records (TMPTABLE) in one
// pass, however many rows there are.
#pragma once
#include <cstdint>
#include <functional>

#include "stats/statistics_data.h"

// Called every few thousand records read and once after the last, so that the
// caller can show that the work goes on; it may be empty.
using SumsProgress = std::function<void()>;

// Rows are the months or quarters of a year (setup.period_count rows, labelled by
// setup.period_labels); a record counts for the period its grouping date lies in.
// 0, or 1 after an error was shown.
int16_t period_rows_sum(const StatisticsSetup& setup, StatisticsResult* result, const SumsProgress& progress);

// Rows are values of the grouping field, taken by its kind letter:
//   'Z'       every code of the code table its ENGCH number names, in table order;
//   'G', 'X'  the values of the related table's field named by the first letter
//             of its letter code (A field 1, B field 2, ...): every code when that
//             field is itself a 'Z' field, else its distinct values in order of
//             first occurrence, kept where they have a sum;
//   others    the distinct values of the grouping field in the selected records,
//             in order of first occurrence, kept where they have a sum.
// A value has a sum in a period when its first counted field's sum there is above
// 0; with a comparison a value with a sum in either period is a row, counted in
// the totals of the periods it has a sum in (every code counts in both). A 501st row
// is refused and no rows are kept: then the result is kErrTooManyStatistics, not
// yet shown, so that the caller can close its wait window first. Otherwise 0, or 1
// after an error was shown.
int16_t group_rows_sum(const StatisticsSetup& setup, StatisticsResult* result, const SumsProgress& progress);

// The twelve months (period_count 12) or four quarters (4) of a year, from the
// first day of each to the first day of the next, the last to 1 January of the
// following year; labels "第n月份" or "第n季度" when labels is not null.
// 0, or the engine's date error (not shown).
int16_t build_year_periods(int16_t year, int16_t period_count, StatisticsPeriod* periods,
                           char (*labels)[kStatisticsLabelSize]);
