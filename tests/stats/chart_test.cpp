// The charts, checked on the screen's pixels.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "platform/bgi/graphics.h"
#include "platform/vga/vga.h"
#include "stats/charts.h"
#include "tests/forms/form_tables.h"
#include "tests/support/fixture.h"
#include "tests/support/screen_text.h"

namespace {

constexpr int X = kChartX, Y = kChartY, W = kChartWidth, H = kChartHeight;
constexpr int B = Y + H - 58;  // the base line

class Charts : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    window_ = window_create(X, Y, W, H, 7, 9);
    ASSERT_EQ(0, window_open(window_));
  }
  void TearDown() override {
    window_destroy(window_);
    ScreenTest::TearDown();
  }
  // Row labels R1, R2, ...
  RowLabels labels(int n) {
    labels_.assign(static_cast<size_t>(n), {});
    for (int i = 0; i < n; ++i)
      std::snprintf(labels_[static_cast<size_t>(i)].data(), kStatisticsLabelSize, "R%d", i + 1);
    return reinterpret_cast<RowLabels>(labels_.data());
  }
  Window* window_ = nullptr;
  std::vector<std::array<char, kStatisticsLabelSize>> labels_;
};

// The colours met in a ring sector around (cx, cy), other than the background
// (0), the outline (15) and the window (7).
std::set<int> sector_colours(int cx, int cy, double from, double to, int r_in, int r_out) {
  std::set<int> found;
  for (double a = from; a <= to; a += 0.25)
    for (int r = r_in; r <= r_out; ++r) {
      double rad = a * M_PI / 180;
      int c = vga_pixel(cx + static_cast<int>(std::lround(r * std::cos(rad))),
                        cy - static_cast<int>(std::lround(r * std::sin(rad))));
      if (c != 0 && c != 15 && c != 7) found.insert(c);
    }
  return found;
}

// Content coordinates of the chart window to the screen.
int sx(int x) { return X + 8 + x; }
int sy(int y) { return Y + 8 + y; }

TEST_F(Charts, SevenEqualRowsGiveSixSlicesOf51DegreesAndALastTo360) {
  const double values[7] = {5, 5, 5, 5, 5, 5, 5};
  const int16_t exploded[7] = {0, 0, 0, 0, 0, 0, 0};
  pie_chart(window_, labels(7), values, exploded, 7);
  save_shot("chart-pie-seven");
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(std::set<int>{i + 8}, sector_colours(320, 240, 51 * i + 3, 51 * i + 48, 30, 95)) << i;
  EXPECT_EQ(std::set<int>{14}, sector_colours(320, 240, 309, 359, 30, 95));
  EXPECT_EQ(std::set<int>{14}, sector_colours(320, 240, 357.5, 359.5, 40, 95));  // beyond 306 + 51
}

TEST_F(Charts, TheFirstSliceIsShiftedAndTheSlicesCarryTheirPatterns) {
  const double values[2] = {1, 1};
  const int16_t exploded[2] = {1, 0};
  pie_chart(window_, labels(2), values, exploded, 2);
  // The first half lies around (330, 235): its top reaches row 135, the second's bottom row 340.
  EXPECT_EQ(std::set<int>{8}, sector_colours(330, 235, 10, 170, 10, 95));
  EXPECT_EQ(15, vga_pixel(330, 135));
  EXPECT_EQ(15, vga_pixel(320, 340));
  // Row 1 is filled with the pattern of lines (2) in colour 9, laid on the screen.
  const uint8_t* tile = bgi_fill_tile(kLineFill);
  for (int y = 250; y < 300; ++y)
    for (int x = 300; x < 340; ++x)
      ASSERT_EQ((tile[y % 8] & (0x80 >> (x % 8))) ? 9 : 0, vga_pixel(x, y)) << x << "," << y;
}

TEST_F(Charts, AShareBelowOneDegreeHasNoSliceButItsLabelAndLegend) {
  const double values[2] = {1000, 1};
  const int16_t exploded[2] = {1, 0};
  pie_chart(window_, labels(2), values, exploded, 2);
  EXPECT_TRUE(sector_colours(320, 240, 0, 360, 1, 100).count(9) == 0);
  // The label at the middle angle of 359 degrees: (320 + r cos + 16, 240 - r sin + 16).
  EXPECT_EQ("0.099%", screen_text(435 + 8, 257 + 8, 6, 12));
  // The first at 179 degrees: (320 + r cos - 48, 240 - r sin - 48).
  EXPECT_EQ("99.9%", screen_text(172 + 8, 190 + 8, 5, 12));
  EXPECT_EQ("R2", screen_text(sx(W - 80), sy(18), 2, 12));
  EXPECT_LT(0, count_pixels(X + W - 95, Y + 27, 15, 15, 9));  // its legend square, in its pattern
}

TEST_F(Charts, RowsOfNoSliceAfterTheLastLeaveItsLabelReadable) {
  const double values[6] = {10, 80, 0, 30, 0, 0};
  const int16_t exploded[6] = {1, 0, 0, 0, 0, 0};
  pie_chart(window_, labels(6), values, exploded, 6);
  // The last slice's label at 315 degrees, not covered by the 0% of the two rows after it.
  EXPECT_EQ("25% ", screen_text(406 + 8, 326 + 8, 4, 12));
  // A row of no slice between slices keeps its own label (270 degrees, y clamped to 342).
  EXPECT_EQ("0% ", screen_text(335 + 8, 342 + 8, 3, 12));
  EXPECT_EQ("R6", screen_text(sx(W - 80), sy(18 * 5), 2, 12));  // every row keeps its legend
}

TEST_F(Charts, OnlyTheFirstTwentyRowsHaveALegend) {
  std::vector<double> values(25, 1.0);
  std::vector<uint8_t> before(640 * 480);
  vga_visible_indexes(before.data());
  pie_chart(window_, labels(25), values.data(), nullptr, 25);
  save_shot("chart-pie-25");
  EXPECT_EQ("R20", screen_text(sx(W - 80), sy(18 * 19), 3, 12));
  EXPECT_LT(0, count_pixels(X + W - 95, Y + 9 + 18 * 19, 15, 15, 19 % 8 + 8));
  // Where the 21st entry would go (below the window) nothing changed.
  std::vector<uint8_t> after(640 * 480);
  vga_visible_indexes(after.data());
  for (int y = Y + 8 + 18 * 20; y <= Y + 24 + 18 * 20; ++y)
    for (int x = X + W - 96; x < X + W; ++x) ASSERT_EQ(before[y * 640 + x], after[y * 640 + x]) << x << "," << y;
}

TEST_F(Charts, NegativeSumsHaveNoSlice) {
  const double values[3] = {30, -10, 10};
  pie_chart(window_, labels(3), values, nullptr, 3);
  // 30 and 10 share the pie: 270 and 90 degrees.
  EXPECT_EQ(std::set<int>{8}, sector_colours(320, 240, 5, 265, 30, 95));
  EXPECT_EQ(std::set<int>{10}, sector_colours(320, 240, 275, 355, 30, 95));
  EXPECT_EQ(0, count_pixels(200, 120, 240, 240, 9));
}

TEST_F(Charts, ALargestValueOf3456GivesUnit1000AndStepsOf74Pixels) {
  const double values[2] = {3456, 1000};
  EXPECT_EQ(0, bar_chart(window_, labels(2), values, 2));
  save_shot("chart-bars-3456");
  for (int i = 0; i <= 4; ++i) {
    EXPECT_EQ(3, vga_pixel(X + 60, B - 74 * i)) << i;
    std::string number = std::to_string(i * 1000);
    EXPECT_EQ(number, screen_text(sx(0), sy(H - 74 * i - 76), static_cast<int>(number.size()), 12));
  }
  EXPECT_EQ(7, vga_pixel(X + 60, B - 74 * 3 - 37));
  EXPECT_EQ(7, vga_pixel(X + 60, B - 74 * 4 - 1));
  // The second bar (o = 200, 133 wide) is 74 pixels high: 1000 / 1000 x 74.
  EXPECT_EQ(9, vga_pixel(X + 65 + 200 + 60, B - 1));
  EXPECT_EQ(9, vga_pixel(X + 65 + 200 + 60, B - 73));
  EXPECT_EQ(7, vga_pixel(X + 65 + 200, B - 75));
  // The first: 3456 / 1000 x 74 = 255 pixels.
  EXPECT_EQ(8, vga_pixel(X + 65 + 60, B - 255));
  EXPECT_NE(8, vga_pixel(X + 65, B - 256));
  EXPECT_EQ("R1", screen_text(sx(60), sy(H - 54), 2, 12));
  EXPECT_EQ("R2", screen_text(sx(200 + 60), sy(H - 36), 2, 14));
}

TEST_F(Charts, ALargestValueBelowOneGivesUnit1AndOneStep) {
  const double values[2] = {0.5, 0.25};
  EXPECT_EQ(0, bar_chart(window_, labels(2), values, 2));
  const int step = H - 72;  // 298 pixels: the one step from 0 to 1
  EXPECT_EQ(3, vga_pixel(X + 60, B - step));
  EXPECT_EQ("1", screen_text(sx(0), sy(H - step - 76), 1, 12));
  EXPECT_EQ(7, vga_pixel(X + 60, B - step / 6));  // no tick of 0.1
  // The first bar is half a step high, the second a quarter.
  EXPECT_EQ(8, vga_pixel(X + 65 + 60, B - step / 2 + 1));
  EXPECT_NE(8, vga_pixel(X + 65, B - step / 2 - 1));
  EXPECT_EQ(9, vga_pixel(X + 65 + 200 + 60, B - step / 4 + 1));
}

TEST_F(Charts, AllValuesZeroGiveStepsOf50AndBarsOfHeightOne) {
  const double values[3] = {0, 0, 0};
  EXPECT_EQ(0, bar_chart(window_, labels(3), values, 3));
  EXPECT_EQ(3, vga_pixel(X + 60, B - 50));
  EXPECT_EQ("1", screen_text(sx(0), sy(H - 50 - 76), 1, 12));
  int o = (W - 96) / 3;
  for (int i = 0; i < 3; ++i) {
    int x = X + 65 + o * i, faces = (2 * o / 3) / 3;
    // One row, shaded like the top face (with dark grey, so row 0's colour 8 fills it).
    EXPECT_EQ(i == 0 ? 88 : 44, count_pixels(x, B, 88, 1, static_cast<uint8_t>(i + 8))) << i;
    EXPECT_NE(7, vga_pixel(x + 40, B - faces + 1)) << i;
    EXPECT_EQ(7, vga_pixel(x + 40, B - faces)) << i;  // above the top face
  }
}

TEST_F(Charts, AComparisonGivesTwoNarrowerBarsInColours9And10) {
  const double now[2] = {40, 20}, before[2] = {20, 40};
  const double* series[2] = {now, before};
  char titles[2][16];
  chart_series_titles("按每月  统计", titles);
  const char* title_list[2] = {titles[0], titles[1]};
  EXPECT_EQ(0, bar_chart_series(window_, labels(2), series, 2, 2, title_list));
  save_shot("chart-bars-comparison");
  int o = 200, w = 2 * o / 6;
  // Scale: unit 10, 5 steps of 59 pixels; 40 is 236 pixels high, 20 is 118.
  for (int i = 0; i < 2; ++i) {
    int x0 = X + 65 + o * i, x1 = x0 + o / 2;
    EXPECT_EQ(9, vga_pixel(x0 + w / 2, B - 1));
    EXPECT_EQ(10, vga_pixel(x1 + w / 2, B - 1));
    EXPECT_EQ(9, vga_pixel(x0 + w - 1, B - 10));
    EXPECT_NE(9, vga_pixel(x0 + w + w / 3 + 1, B - 10));  // narrower: 66 wide with its side face
  }
  EXPECT_EQ(9, vga_pixel(X + 65 + 20, B - 235));
  EXPECT_EQ(10, vga_pixel(X + 65 + 100 + 20, B - 117));
  EXPECT_EQ(7, vga_pixel(X + 65 + 100 + 20, B - 119 - w / 3));
  EXPECT_EQ(16 * 17, count_pixels(X + W - 128, Y + 8, 17, 16, 9));
  EXPECT_EQ(16 * 17, count_pixels(X + W - 128, Y + 26, 17, 16, 10));
  EXPECT_EQ("本月  统计", screen_text(sx(W - 112), sy(0), 10, 12));
  EXPECT_EQ("上月  统计", screen_text(sx(W - 112), sy(18), 10, 12));
}

TEST_F(Charts, LineChartsJoinThePointsAndNegativeValuesDipBelowTheBaseLine) {
  const double values[3] = {10, -4, 20};
  setcolor(6);
  EXPECT_EQ(0, line_chart(window_, labels(3), values, 3));
  save_shot("chart-line-negative");
  EXPECT_EQ(6, getcolor());
  int o = (W - 96) / 3, step = (H - 72) / 3;  // unit 10, k 3
  EXPECT_EQ(9, vga_pixel(X + 64, B - step));
  EXPECT_EQ(9, vga_pixel(X + 64 + o, B + static_cast<int>(0.4 * step)));
  EXPECT_EQ(9, vga_pixel(X + 64 + 2 * o, B - 2 * step));
  // A very negative value is cut at the window's edge.
  const double deep[2] = {1, -1000};
  EXPECT_EQ(0, line_chart(window_, labels(2), deep, 2));
  EXPECT_EQ(0, count_pixels(0, Y + H - 8, 640, 480 - (Y + H - 8), 9));
}

TEST_F(Charts, NegativeBarsHangFromTheBaseLine) {
  const double values[2] = {10, -5};
  EXPECT_EQ(0, bar_chart(window_, labels(2), values, 2));
  int o = 200, step = (H - 72) / 2;  // unit 10, k 2
  EXPECT_EQ(9, vga_pixel(X + 65 + o + 10, B + 1));
  EXPECT_EQ(9, vga_pixel(X + 65 + o + 10, B + std::min(step / 2, 49)));
  EXPECT_NE(9, vga_pixel(X + 65 + o + 10, B - 2));
  EXPECT_EQ(0, count_pixels(0, Y + H - 8, 640, 480 - (Y + H - 8), 9));
}

TEST_F(Charts, WithoutRowsOnlyTheAxesAreDrawn) {
  setcolor(5);
  EXPECT_EQ(1, line_chart(window_, labels(0), nullptr, 0));
  EXPECT_EQ(1, bar_chart(window_, labels(0), nullptr, 0));
  EXPECT_EQ(5, getcolor());
  EXPECT_EQ(3, vga_pixel(X + 64, Y + 18));
  EXPECT_EQ(3, vga_pixel(X + W - 24, B));
  EXPECT_EQ(0, count_pixels(X + 65, Y + 8, W - 100, B - Y - 8, 12));
}

}  // namespace
