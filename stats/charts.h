// The charts of a statistics result: pie, line and bar charts of the first
// counted field's row sums, the line and bar charts also as two series (the
// statistics and the comparison period). They draw into an open chart window:
// pies, polygons and lines with the graphics library, bars, texts and the
// window with the program's own drawing. Each restores the drawing colour it
// found.
//
// Negative sums get no slice in the pie (the pie is shared out among the
// positive sums; the label of a negative row shows its negative ratio to them);
// in the line and bar charts they lie below the base line, bars hanging from it
// as flat bars, both cut at the window's lower edge. The line and bar charts
// give every row at least one pixel of the axis, so at most 400 rows are drawn.
#pragma once
#include <cstdint>

#include "screen/window.h"
#include "stats/statistics_data.h"

using RowLabels = const char (*)[kStatisticsLabelSize];

// The chart window.
constexpr int16_t kChartX = 144, kChartY = 50, kChartWidth = 496, kChartHeight = 370;

void pie_chart(const Window* window, RowLabels labels, const double* values, const int16_t* exploded, int n);
// The axis charts: 1 when there are no rows (only the axes are drawn), else 0.
int16_t line_chart(const Window* window, RowLabels labels, const double* values, int n);
int16_t line_chart_series(const Window* window, RowLabels labels, const double* const* series, int n, int series_count,
                          const char* const* titles);
int16_t bar_chart(const Window* window, RowLabels labels, const double* values, int n);
int16_t bar_chart_series(const Window* window, RowLabels labels, const double* const* series, int n, int series_count,
                         const char* const* titles);
// A bar with a shaded top face and side face; y is its top row.
void draw_bar(int x, int y, int width, int height, uint8_t colour);

// The titles of the two series: "本" and "上" each followed by the time-basis
// text from its third character on ("本月  统计").
void chart_series_titles(const char* time_basis_text, char (*titles)[16]);
