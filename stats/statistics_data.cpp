/*
 * Resets a result to its initial zeros by assigning a fresh one.
 */
#include "stats/statistics_data.h"

void StatisticsResult::clear() { *this = StatisticsResult(); }
