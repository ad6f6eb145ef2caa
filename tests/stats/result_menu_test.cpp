// The statistics result menu: the charts, the captioned printout, the report
// viewer, and RLTTABLE deleted on leaving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bios/printer.h"
#include "screen/key_code.h"
#include "stats/chart_picture_hook.h"
#include "stats/compute.h"
#include "stats/result_menu.h"
#include "tests/stats/stats_tables.h"

namespace {

int g_charts = 0;
// Stands in the chart picture hook and only counts the calls; the arguments are not looked at.
void count_chart(int16_t, int16_t, int16_t, int16_t) { ++g_charts; }

using ResultMenu = StatsTablesTest;

TEST_F(ResultMenu, ChartsPrintsBrowsesAndDeletesTheResultOnLeaving) {
  // One note falls in January 2026 and the other in the December before, so each period has a sum
  // for one of the two goods.
  make_notes({{"SP01", "龙井", "现金", 2026, 1, 5, 6, 900}, {"SP02", "藕粉", "赊销", 2025, 12, 10, 30, 450}});
  StatisticsSetup s = setup(kGoodName, day(2026, 1, 1), day(2026, 2, 1));
  add_comparison(&s, day(2025, 12, 1), day(2026, 1, 1));
  static StatisticsResult result;
  // The result is static and is cleared before it is computed into.
  result.clear();
  ASSERT_EQ(0, compute_statistics(s, &result));
  std::string spool = dir_.file("PRN");
  // Sends the printout to a file in the test's directory, where it can be read back.
  bios_printer_set_target(spool.c_str());
  g_charts = 0;
  set_chart_picture_hook(count_chart);
  // The keys are consumed in order across menu, charts, printout and viewer, so a changed menu
  // order or an added notice shifts every key after it.
  script_keys({kKeyDown, kKeyDown, kKeyEnter,                    // 图形显示
               kKeyEnter, 'x', kKeyEsc,                          // both pies, then back
               kKeyUp, kKeyEnter, 'x', 'x', 'x', 'x', 'x', 'x',  // 打印结果, its notices and pages
               kKeyHome, kKeyEnter, kKeyEsc,                     // 浏览结果 and back
               kKeyEsc});
  int16_t state = 1;
  EXPECT_EQ(0, statistics_result_menu(s, result, "出库统计", &state));
  set_chart_picture_hook(nullptr);
  // Pushes out what the printer still holds before the spool file is read.
  bios_printer_flush();
  EXPECT_EQ(2, g_charts);
  EXPECT_EQ(1, state);
  EXPECT_EQ(-1, count(kResultTable));  // deleted on leaving
  std::vector<uint8_t> printed = read_file_bytes(spool);
  std::string text(printed.begin(), printed.end());
  EXPECT_NE(std::string::npos, text.find("本月")) << text.size();
  EXPECT_NE(std::string::npos, text.find("出库数量变化"));
  EXPECT_NE(std::string::npos, text.find("龙井"));
}

}  // namespace
