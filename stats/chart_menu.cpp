/*
 * Runs a small menu beside a chart window that stays open, redrawing the chart at each choice. A
 * choice travels from the list to the drawing step, which empties the window, hands over the first
 * field's sums and reports the finished picture. Both windows and the list live until the menu is
 * left, so the last chart stays visible while the user chooses again.
 */
#include "stats/chart_menu.h"

#include "forms/list_picker.h"
#include "screen/colours.h"
#include "screen/help_topics.h"
#include "screen/key_code.h"
#include "screen/key_source.h"
#include "screen/window.h"
#include "stats/chart_picture_hook.h"
#include "stats/charts.h"

namespace {

// The order matters: the list position selects the chart, and position 3 leaves the menu.
const char* const kChoices[4] = {"馅饼图  ", "折线图  ", "直方图  ", "退    出"};

// A chart starts on an empty window: closing it gives back the screen, opening draws it anew.
void clear_chart(Window* chart) {
  window_close(chart);
  window_open(chart);
}

void draw_chart(int choice, Window* chart, const StatisticsSetup& setup, const StatisticsResult& result,
                const char (*titles)[16]) {
  RowLabels labels = result.row_labels;
  int n = result.row_count;
  const double* series[2] = {result.sums[0], result.comparison_sums[0]};
  const char* title_list[2] = {titles[0], titles[1]};
  clear_chart(chart);
  if (choice == 0) {
    // Only element 0 becomes 1 and the rest are zero, so just the first row's slice is set apart.
    int16_t exploded[kStatisticsMaxRows] = {1};
    if (setup.comparison()) window_text_opaque(chart, 16, 0, titles[0], kYellow, kLightGrey);
    pie_chart(chart, labels, series[0], exploded, n);
    // Reported before the wait, since the second pie wipes this one; a comparison therefore
    // reports two pictures.
    chart_drawn(chart);
    if (!setup.comparison()) return;
    (void)read_key();
    clear_chart(chart);
    window_text_opaque(chart, 16, 0, titles[1], kYellow, kLightGrey);
    pie_chart(chart, labels, series[1], exploded, n);
  } else if (choice == 1) {
    // Both periods go into one call so that they share one scale.
    if (setup.comparison())
      line_chart_series(chart, labels, series, n, 2, title_list);
    else
      line_chart(chart, labels, series[0], n);
  } else {
    if (setup.comparison())
      bar_chart_series(chart, labels, series, n, 2, title_list);
    else
      bar_chart(chart, labels, series[0], n);
  }
  chart_drawn(chart);
}

}  // namespace

void chart_menu(const StatisticsSetup& setup, const StatisticsResult& result) {
  char titles[2][16];
  chart_series_titles(setup.time_basis_text, titles);
  ScopedWindow parent(8, 180, 128, 216, kLightRed, kWindowBox);
  parent.open();
  ScopedWindow chart(kChartX, kChartY, kChartWidth, kChartHeight, kLightGrey, kWindowPanel);
  chart.open();
  ListPicker list(parent.get(), 8, 18, 8, 4, kBlack, kLightGrey, kYellow, kGreen, kWindowSunken);
  for (const char* choice : kChoices) list.set_value(choice);
  window_text_opaque(parent.get(), 0, 180, "请输入您的选择", kYellow, kLightRed);
  list.activate();
  for (;;) {
    KeyCode key = read_key_help(kHelpCharts);
    if (key == kKeyEsc) break;
    // Only a result of 1 is a made choice; after other keys the loop just reads on.
    if (list.handle_key(key) != 1) continue;
    int choice = list.selection();
    if (choice < 0 || choice >= 3) break;
    draw_chart(choice, chart.get(), setup, result, titles);
  }
  list.deactivate();
}
