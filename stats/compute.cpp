#include "stats/compute.h"

#include "screen/colours.h"
#include "screen/window.h"
#include "stats/progress_mark.h"
#include "stats/result_table.h"
#include "stats/row_sums.h"
#include "tables/error_code.h"

int16_t compute_statistics(const StatisticsSetup& setup, StatisticsResult* result) {
  int16_t failed = 0;
  {
    ScopedWindow wait(256, 72, 256, 72, kLightGrey, kWindowBox);
    wait.open();
    window_text_opaque(wait.get(), 16, 18, "正在统计，请等待 ......", kLightRed, kLightGrey);
    // The arrow turns in the wait window while the records are read.
    const SumsProgress turn = [&wait] { draw_progress_mark(wait.get()); };
    failed = setup.period_count > 0 ? period_rows_sum(setup, result, turn) : group_rows_sum(setup, result, turn);
  }
  // Too many rows is told once the wait window is gone.
  if (failed == kErrTooManyStatistics) show_error(failed);
  if (failed) return 1;
  compute_totals(setup, result);
  ResultTexts texts = result_texts(setup, *result);
  return create_statistics_table(setup, texts, result);
}
