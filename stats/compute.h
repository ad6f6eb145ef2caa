// The computation of a statistics once its records are selected: the row sums,
// totals, shares and changes, written into RLTTABLE. The caller deletes the
// selected records' table afterwards.
#pragma once
#include <cstdint>

#include "stats/statistics_data.h"

// Shows the wait window while it works. 0, or 1 after an error was shown (then
// RLTTABLE is not written).
int16_t compute_statistics(const StatisticsSetup& setup, StatisticsResult* result);
