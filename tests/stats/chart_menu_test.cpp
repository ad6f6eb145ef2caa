// The chart menu: each choice draws its chart in the cleared chart window, the
// picture hook sees every finished chart, leaving gives the screen back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/results_png.h"
#include "platform/host/host.h"
#include "platform/vga/vga.h"
#include "screen/fixed_text.h"
#include "screen/key_code.h"
#include "stats/chart_menu.h"
#include "stats/chart_picture_hook.h"
#include "stats/charts.h"
#include "tests/forms/form_tables.h"
#include "tests/support/fixture.h"
#include "tests/support/screen_text.h"

namespace {

struct Picture {
  int16_t x, y, w, h;
  std::string title;   // the text at (16, 0) of the chart window in 14 on 7
  std::string legend;  // the first series title, at (W - 112, 0) in 12 on 7
  int pie_grey;        // pixels of colour 8 (the first row's) around the pie
  int blue, green;     // pixels of colours 9 and 10 in the plot area of the axis charts
};

std::vector<Picture> g_pictures;

void keep(int16_t x, int16_t y, int16_t w, int16_t h) {
  int plot_x = x + 65, plot_y = y + 18, plot_w = w - 200, plot_h = h - 76;
  g_pictures.push_back({x, y, w, h, screen_text(x + 8 + 16, y + 8, 10, 14), screen_text(x + 8 + w - 112, y + 8, 10, 12),
                        count_pixels(210, 130, 240, 220, 8), count_pixels(plot_x, plot_y, plot_w, plot_h, 9),
                        count_pixels(plot_x, plot_y, plot_w, plot_h, 10)});
  save_shot("chart-menu-" + std::to_string(g_pictures.size()));
}

class ChartMenu : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    g_pictures.clear();
    set_chart_picture_hook(keep);
    copy_text(setup_.time_basis_text, sizeof setup_.time_basis_text, "按每月  统计");
    setup_.time_basis = 3;
    const char* labels[3] = {"龙井", "藕粉", "杂货"};
    const double now[3] = {10, 30, 10}, before[3] = {0, 20, 50};
    for (int i = 0; i < 3; ++i) {
      copy_text(result_.row_labels[i], kStatisticsLabelSize, labels[i]);
      result_.sums[0][i] = now[i];
      result_.comparison_sums[0][i] = before[i];
    }
    result_.row_count = 3;
    screen_before_.resize(640 * 480);
    vga_visible_indexes(screen_before_.data());
  }
  void TearDown() override {
    set_chart_picture_hook(nullptr);
    ScreenTest::TearDown();
  }
  // The list's windows give back what they covered; the chart window, which
  // saves nothing, leaves a plain panel without a trace of the charts.
  bool screen_given_back() {
    std::vector<uint8_t> now(640 * 480);
    vga_visible_indexes(now.data());
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        bool chart = x >= kChartX && x < kChartX + kChartWidth && y >= kChartY && y < kChartY + kChartHeight;
        if (!chart && now[y * 640 + x] != screen_before_[y * 640 + x]) return false;
      }
    for (uint8_t c : {8, 9, 10, 12, 14})
      if (count_pixels(kChartX + 8, kChartY + 8, kChartWidth - 16, kChartHeight - 16, c)) return false;
    return true;
  }
  StatisticsSetup setup_;
  StatisticsResult result_;
  std::vector<uint8_t> screen_before_;
};

TEST_F(ChartMenu, WithAComparisonEveryChartShowsBothPeriods) {
  setup_.comparison_basis = 3;
  script_keys({kKeyEnter, 'x', kKeyDown, kKeyEnter, kKeyDown, kKeyEnter, kKeyDown, kKeyEnter});
  chart_menu(setup_, result_);
  ASSERT_EQ(4u, g_pictures.size());
  for (const Picture& p : g_pictures) {
    EXPECT_EQ(kChartX, p.x);
    EXPECT_EQ(kChartY, p.y);
    EXPECT_EQ(kChartWidth, p.w);
    EXPECT_EQ(kChartHeight, p.h);
  }
  // The two pies one after the other, each under its title; row 0 is dark grey, row 1 blue.
  EXPECT_EQ("本月  统计", g_pictures[0].title);
  EXPECT_EQ("上月  统计", g_pictures[1].title);
  EXPECT_LT(1000, g_pictures[0].pie_grey);
  EXPECT_EQ(0, g_pictures[1].pie_grey);  // the comparison's first row is 0: no slice
  // Lines and bars: the statistics period in 9, the comparison in 10, with their titles.
  for (int i = 2; i < 4; ++i) {
    EXPECT_EQ("本月  统计", g_pictures[i].legend) << i;
    EXPECT_LT(0, g_pictures[i].blue) << i;
    EXPECT_LT(0, g_pictures[i].green) << i;
  }
  EXPECT_LT(5 * g_pictures[2].green, g_pictures[3].green);  // bars are areas, lines are lines
  EXPECT_TRUE(screen_given_back());
}

TEST_F(ChartMenu, WithoutAComparisonThePieNeedsNoKeyAndEscLeaves) {
  script_keys({kKeyEnter, kKeyDown, kKeyDown, kKeyEnter, kKeyEsc});
  chart_menu(setup_, result_);
  ASSERT_EQ(2u, g_pictures.size());
  EXPECT_EQ(std::string(10, ' '), g_pictures[0].title);  // no period titles
  EXPECT_LT(1000, g_pictures[0].pie_grey);
  EXPECT_EQ(std::string(10, ' '), g_pictures[1].legend);
  EXPECT_LT(0, g_pictures[1].blue);  // one series of bars, coloured by row: 8, 9, 10
  EXPECT_LT(0, g_pictures[1].green);
  EXPECT_TRUE(screen_given_back());
}

TEST_F(ChartMenu, EveryChartIsKeptAsAPictureOfTheChartWindow) {
  write_chart_pictures_to(dir_.path());
  script_keys({kKeyEnter, kKeyDown, kKeyDown, kKeyEnter, kKeyEsc});
  chart_menu(setup_, result_);
  write_chart_pictures_to("");
  for (unsigned n = 0; n < 2; ++n) {
    std::vector<uint8_t> picture;
    int w = 0, h = 0;
    ASSERT_TRUE(host_read_png(chart_picture_name(dir_.path(), n).c_str(), &picture, &w, &h)) << n;
    EXPECT_EQ(kChartWidth, w);
    EXPECT_EQ(kChartHeight, h);
    int grey = 0, blue = 0;  // inside the frame
    for (int y = 8; y < h - 8; ++y)
      for (int x = 8; x < w - 8; ++x) {
        grey += picture[static_cast<size_t>(y * w + x)] == 8;
        blue += picture[static_cast<size_t>(y * w + x)] == 9;
      }
    EXPECT_LT(1000, grey) << n;  // the first row's slice or bar
    EXPECT_LT(100, blue) << n;
  }
  std::vector<uint8_t> none;
  int w = 0, h = 0;
  EXPECT_FALSE(host_read_png(chart_picture_name(dir_.path(), 2).c_str(), &none, &w, &h));
  EXPECT_EQ(dir_.path() + "/chart-0001.png", chart_picture_name(dir_.path(), 1));
}

}  // namespace
