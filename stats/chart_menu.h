// The chart menu of a statistics result: a pie, line or bar chart of the first
// counted field's row sums, with a comparison both periods (the pie one after
// the other, the line and bar charts as two series). The totals row is not charted.
#pragma once

#include "stats/statistics_data.h"

// Returns when the user leaves with "退    出" or Esc.
void chart_menu(const StatisticsSetup& setup, const StatisticsResult& result);
