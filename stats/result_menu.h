// The result menu of a statistics: browse or print RLTTABLE as the captioned
// report (the plain one without a comparison), draw the charts, or leave, which
// deletes RLTTABLE.
#pragma once
#include <cstdint>

#include "stats/statistics_data.h"

// title: the statistics name, the reports' title. *result_state becomes 2 when
// RLTTABLE could not be deleted (the error was shown). 0.
int16_t statistics_result_menu(const StatisticsSetup& setup, const StatisticsResult& result, const char* title,
                               int16_t* result_state);
