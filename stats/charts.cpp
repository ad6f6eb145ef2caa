/*
 * Turns row sums into pies, line charts and bar charts inside a window that is already open. The
 * axis charts first have the axes drawn, which also works out the scale that their lines or bars
 * then use; without rows they stop there. The pie shares out whole degrees and places its labels
 * itself. Graphics library calls take screen coordinates, while window texts take positions
 * relative to the window, so the two are computed separately throughout.
 */
#include "stats/charts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/bgi/graphics.h"
#include "screen/colours.h"
#include "screen/draw.h"
#include "stats/number_text.h"

namespace {

// Fixed screen positions, not derived from the window passed in, so moving the chart window means
// changing these too.
constexpr int kPieX = 320, kPieY = 240, kPieRadius = 100;
constexpr int kExplodedX = 330, kExplodedY = 235;
// At 18 pixels a row, the twentieth legend square ends 24 + 18 * 19 = 366 pixels down, still
// inside a window 370 high.
constexpr int kLegendRows = 20;
constexpr double kPi = 3.14159;

// Keeps the caller's drawing colour across a chart.
class SavedColour {
 public:
  SavedColour() : colour_(getcolor()) {}
  ~SavedColour() { setcolor(colour_); }
  SavedColour(const SavedColour&) = delete;
  SavedColour& operator=(const SavedColour&) = delete;

 private:
  int colour_;
};

// Screen coordinates. For the standard chart window the base line is at 50 + 370 - 58 = 362 and
// the last row at 411, which leaves 49 pixels for negative sums.
struct Frame {
  int x, y, w, h;
  int base() const { return y + h - 58; }
  int lowest() const { return y + h - 9; }  // the last row inside the frame
};

Frame frame_of(const Window* w) { return Frame{w->x, w->y, w->width, w->height}; }

// The scale of the axis charts.
struct Scale {
  // One axis mark stands for this much value and lies step pixels above the mark before it.
  double unit = 1;
  int step = 50;
  int spacing = 0;  // pixels per row
  int rows = 0;     // rows drawn
  int height(double v) const { return static_cast<int>(v / unit * step); }
};

enum class AxisKind { kLines, kBars };

// Fills the scale from the largest value of all the series, so that they can be compared. A
// largest value of 234 gives unit 100, 3 marks and, at height 370, a step of 298 / 3 = 99 pixels;
// 234 then stands 231 pixels high. Leaves the drawing colour changed, so callers set theirs
// afterwards.
bool draw_axes(const Window* window, RowLabels labels, const double* const* series, int series_count, int n,
               AxisKind kind, Scale* scale) {
  Frame f = frame_of(window);
  int base = f.base();
  setcolor(kCyan);
  line(f.x + 64, f.y + 18, f.x + 64, base);
  line(f.x + 56, base, f.x + f.w - 24, base);
  // Must come before the spacing is computed, which divides by the number of rows.
  if (n <= 0) return false;
  // Starting from 0 keeps negative sums out of the scale; with no positive sum the default unit
  // and step stay and no logarithm of zero is taken.
  double m = 0;
  for (int s = 0; s < series_count; ++s)
    for (int i = 0; i < n; ++i) m = std::max(m, series[s][i]);
  int k = 1;
  if (m > 0) {
    // 10 to the whole part of the logarithm: below 1 that is 0, so unit 1.
    scale->unit = std::pow(10.0, std::trunc(std::log10(m)));
    k = static_cast<int>(std::floor(m / scale->unit + 1));
    scale->step = (f.h - 72) / k;
  }
  for (int i = 0; i <= k; ++i) {
    int y = base - i * scale->step;
    line(f.x + 60, y, f.x + 64, y);
    char number[kNumberTextSize];
    std::snprintf(number, sizeof number, "%.10g", i * scale->unit);  // numbers in their shortest form
    window_text_opaque(window, 0, static_cast<int16_t>(f.h - i * scale->step - 76), number, kLightRed, kLightGrey);
  }
  // Capping the rows at the pixels available keeps the spacing at 1 or more.
  scale->rows = std::min(n, f.w - 96);
  scale->spacing = (f.w - 96) / scale->rows;
  int o = scale->spacing;
  // Labels alternate between two lines, so each may be two spacings wide, at 8 pixels a cell: 12
  // rows on 400 pixels give a spacing of 33 and 8 cells. Below a spacing of 8 this is 0 and only
  // the last label is drawn.
  int cells = std::min(2 * (o / 8), f.w - 80);
  for (int i = 0; i < scale->rows; ++i) {
    int x = f.x + 64 + o * i;
    line(x, base, x, base + 4);
    int left = kind == AxisKind::kLines ? o * i + 24 : o * i + 60;
    int width = cells;
    // No label follows the last one, so it may run on towards the right edge.
    if (i == scale->rows - 1) width = ((kind == AxisKind::kLines ? 600 : 560) - o * i - f.x) / 8;
    if (width <= 0) continue;
    window_text_field(window, static_cast<int16_t>(left), static_cast<int16_t>(i % 2 == 0 ? f.h - 54 : f.h - 36),
                      labels[i], i % 2 == 0 ? kLightRed : kYellow, kLightGrey, static_cast<uint16_t>(width));
  }
  return true;
}

// Draws in the current colour. Screen rows grow downwards, so the minimum stops deep negative
// points at the window's last row.
void polyline(const Frame& f, const Scale& scale, const double* values) {
  int base = f.base();
  auto point_y = [&](int i) { return std::min(base - scale.height(values[i]), f.lowest()); };
  for (int i = 0; i + 1 < scale.rows; ++i)
    line(f.x + 64 + scale.spacing * i, point_y(i), f.x + 64 + scale.spacing * (i + 1), point_y(i + 1));
}

// A row's bar standing on the base line, or hanging from it for a negative sum.
void row_bar(const Frame& f, int x, int width, int height, uint8_t colour) {
  int base = f.base();
  if (height >= 0) {
    draw_bar(x, base - height, width, height, colour);
    return;
  }
  // Limited to the space under the base line; both sizes are checked to be positive before they
  // become unsigned.
  int depth = std::min(-height, f.lowest() - base);
  if (width > 0 && depth > 0)
    fill_rect(static_cast<uint16_t>(x), static_cast<uint16_t>(base + 1), static_cast<uint16_t>(width),
              static_cast<uint16_t>(depth), colour);
}

void series_title(const Window* window, int s, const char* title) {
  window_text_field(window, static_cast<int16_t>(window->width - 112), static_cast<int16_t>(18 * s), title, kLightRed,
                    kLightGrey, 10);
}

// Where the label of a slice goes, by the quarter its middle angle lies in.
void slice_label_position(int g, int* x, int* y) {
  // Starts from the point on the rim at the middle angle and moves outwards; sine is subtracted
  // because screen rows grow downwards. At 45 degrees the result is (406, 137).
  double a = g / 180.0 * kPi;
  double px = kPieX + kPieRadius * std::cos(a), py = kPieY - kPieRadius * std::sin(a);
  if (g < 90) {
    px += 16;
    py -= 32;
  } else if (g < 180) {
    px -= 48;
    py -= 48;
  } else if (g < 270) {
    px -= 48;
    py += 16;
  } else {
    px += 16;
    py += 16;
  }
  *x = static_cast<int>(px);
  *y = static_cast<int>(py);
}

// The places of the slice labels drawn so far, so that no label covers another.
class LabelPlaces {
 public:
  // False when a text of `bytes` cells at (x, y) would cover a label already
  // drawn; else true, and the place is taken.
  bool take(int x, int y, int bytes) {
    // A cell is 8 by 16 pixels. The comparisons are strict, so labels that merely touch are both
    // kept.
    Box b{x, y, x + 8 * bytes, y + 16};
    for (const Box& o : taken_)
      if (b.left < o.right && o.left < b.right && b.top < o.bottom && o.top < b.bottom) return false;
    taken_.push_back(b);
    return true;
  }

 private:
  struct Box {
    int left, top, right, bottom;
  };
  std::vector<Box> taken_;
};

}  // namespace

void draw_bar(int x, int y, int width, int height, uint8_t colour) {
  int faces = width / 3;
  if (height == 0) height = 1;
  if (width == 0) width = 1;
  // Negative values would wrap to huge ones in the unsigned conversions below.
  if (x < 0 || y < 0 || width < 0 || height < 0) return;
  auto u = [](int v) { return static_cast<uint16_t>(v); };
  fill_rect(u(x), u(y), u(width), u(height), colour);
  // Each pass moves one pixel right and up, giving the faces their slant. A bar 22 wide gets 7
  // passes and so takes up 29 pixels.
  for (int i = 0; i < faces; ++i) {
    draw_dither_hline(u(x + i), u(y - i), u(width), colour, kBlue);
    draw_dither_vline(u(x + width + i), u(y - i), u(height), colour, kBlack);
  }
}

void pie_chart(const Window* window, RowLabels labels, const double* values, const int16_t* exploded, int n) {
  SavedColour saved;
  Frame f = frame_of(window);
  double total = 0;
  // Negative values are left out, so the positive shares alone make up the full circle.
  for (int i = 0; i < n; ++i) total += std::max(values[i], 0.0);
  int start = 0, label_x = 0, label_y = 0;
  LabelPlaces places;
  for (int i = 0; i < n; ++i) {
    double share = total != 0 ? values[i] / total : 0;
    // Pattern and colour together repeat only after 40 rows, so no two legend entries look alike.
    // The style set here fills both the slice and its legend square.
    int pattern = i % 10 + 1, colour = i % 8 + 8;
    setfillstyle(pattern, colour);
    // Rounded down to whole degrees. Seven equal rows get 51 each, 357 in all; the last slice,
    // unless set apart, is drawn on to 360 and closes the gap.
    int c = share > 0 ? static_cast<int>(std::floor(share * 360)) : 0;
    if (c > 0) {
      if (exploded && exploded[i])
        pieslice(kExplodedX, kExplodedY, start, start + c, kPieRadius);
      else
        pieslice(kPieX, kPieY, start, i == n - 1 ? 360 : start + c, kPieRadius);
    }
    // The middle of the slice: start 120 with 90 degrees gives 165. The first row's middle is at
    // most 180, so a label position is set before it is first used.
    int g = (2 * start + c) / 2;
    if (g < 360) slice_label_position(g, &label_x, &label_y);
    int x = label_x < 152 ? 152 : label_x > 544 ? 496 : label_x;
    int y = std::clamp(label_y, 72, 342);
    char text[kNumberTextSize];
    format_share(share, text, sizeof text);
    // A label that would cover an earlier one is left out (the rows of no slice
    // after the last keep the place of the label before them).
    if (places.take(x, y, static_cast<int>(std::strlen(text))))
      window_text_opaque(window, static_cast<int16_t>(x - f.x), static_cast<int16_t>(y - f.y), text, kLightRed,
                         kLightGrey);
    if (i < kLegendRows) {
      window_text_field(window, static_cast<int16_t>(f.w - 80), static_cast<int16_t>(18 * i), labels[i], kLightRed,
                        kLightGrey, 8);
      int left = f.x + f.w - 96, right = f.x + f.w - 80, top = f.y + 8 + 18 * i, bottom = f.y + 24 + 18 * i;
      const int square[] = {left, top, left, bottom, right, bottom, right, top};
      fillpoly(4, square);
    }
    start += c;
  }
}

int16_t line_chart(const Window* window, RowLabels labels, const double* values, int n) {
  SavedColour saved;
  Scale scale;
  if (!draw_axes(window, labels, &values, 1, n, AxisKind::kLines, &scale)) return 1;
  // Set after the axes, which switch the colour to their own.
  setcolor(kLightBlue);
  polyline(frame_of(window), scale, values);
  return 0;
}

int16_t line_chart_series(const Window* window, RowLabels labels, const double* const* series, int n, int series_count,
                          const char* const* titles) {
  SavedColour saved;
  Scale scale;
  if (!draw_axes(window, labels, series, series_count, n, AxisKind::kLines, &scale)) return 1;
  Frame f = frame_of(window);
  for (int s = 0; s < series_count; ++s) {
    setcolor((s + 1) % 8 + 8);
    polyline(f, scale, series[s]);
    line(f.x + f.w - 128, f.y + 18 * (s + 1), f.x + f.w - 112, f.y + 18 * (s + 1));
    series_title(window, s, titles[s]);
  }
  return 0;
}

int16_t bar_chart(const Window* window, RowLabels labels, const double* values, int n) {
  SavedColour saved;
  Scale scale;
  if (!draw_axes(window, labels, &values, 1, n, AxisKind::kBars, &scale)) return 1;
  Frame f = frame_of(window);
  // Bars begin one pixel right of the axis and fill two thirds of the spacing, leaving room for
  // the side face: 22 + 7 of 33 pixels.
  for (int i = 0; i < scale.rows; ++i)
    row_bar(f, f.x + 65 + scale.spacing * i, 2 * scale.spacing / 3, scale.height(values[i]),
            static_cast<uint8_t>(i % 8 + 8));
  return 0;
}

int16_t bar_chart_series(const Window* window, RowLabels labels, const double* const* series, int n, int series_count,
                         const char* const* titles) {
  SavedColour saved;
  Scale scale;
  if (!draw_axes(window, labels, series, series_count, n, AxisKind::kBars, &scale)) return 1;
  Frame f = frame_of(window);
  int o = scale.spacing, count = std::max(series_count, 1);
  for (int s = 0; s < series_count; ++s) {
    uint8_t colour = static_cast<uint8_t>((s + 1) % 8 + 8);
    setcolor(colour);
    // Each row's spacing is divided among the series. With two series and a spacing of 33, the
    // second starts 16 pixels on and each bar is 11 wide.
    for (int i = 0; i < scale.rows; ++i)
      row_bar(f, f.x + 65 + o * i + o * s / count, 2 * o / (3 * count), scale.height(series[s][i]), colour);
    // Sixteen lines one below the other form the solid colour square beside the title.
    for (int j = 0; j < 16; ++j) line(f.x + f.w - 128, f.y + 18 * s + 8 + j, f.x + f.w - 112, f.y + 18 * s + 8 + j);
    series_title(window, s, titles[s]);
  }
  return 0;
}

void chart_series_titles(const char* time_basis_text, char (*titles)[16]) {
  // Skips four bytes, the first two characters; a text no longer than that leaves only the prefix.
  const char* rest = std::strlen(time_basis_text) > 4 ? time_basis_text + 4 : "";
  std::snprintf(titles[0], 16, "本%s", rest);
  std::snprintf(titles[1], 16, "上%s", rest);
}
