#include <gtest/gtest.h>

#include "platform/host/window.h"

namespace {

TEST(HostPlacement, ScaleIsTheLargestWholeFactorThatFitsTheDesktop) {
  struct Case {
    int width, height, scale;
  } const cases[] = {
      {1920, 1040, 2},  // 1080p less a panel: three times would be 1440 high
      {1280, 1024, 2}, {2560, 1400, 2}, {2560, 1600, 3},
      {3840, 2120, 4}, {1280, 999, 1},  // twice 480 and a 40-pixel title bar need 1000
      {800, 600, 1},   {320, 200, 1},   // never below 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host_fitting_scale(c.width, c.height), c.scale) << c.width << "x" << c.height;
  }
}

TEST(HostPlacement, FullscreenKeepsWholeScalingCentredOnBlack) {
  struct Case {
    int width, height;
    ImagePlacement place;
  } const cases[] = {
      {640, 480, {0, 0, 1}},      {1280, 960, {0, 0, 2}},    {1920, 1080, {320, 60, 2}},
      {1366, 768, {363, 144, 1}}, {2560, 1440, {320, 0, 3}}, {1281, 961, {0, 0, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host_image_placement(c.width, c.height), c.place) << c.width << "x" << c.height;
  }
}

TEST(HostPlacement, CursorFollowsTheTextGridAndShape) {
  EXPECT_FALSE(host_cursor_overlay(3, 10, 0).visible);
  EXPECT_EQ(host_cursor_overlay(3, 10, 0x10), (CursorOverlay{true, 80, 54, 8}));
  EXPECT_EQ(host_cursor_overlay(26, 79, 0x20), (CursorOverlay{true, 632, 468, 16}));
  // Drawn clipped: the last row's underline would reach below the image.
  std::vector<uint8_t> image(640 * 480, 1);
  host_draw_cursor(image.data(), host_cursor_overlay(26, 79, 0x20));
  int inverted = 0;
  for (uint8_t v : image) inverted += v == (1 ^ 15);
  EXPECT_EQ(inverted, 0);  // rows 482 and 483 are off the image
  host_draw_cursor(image.data(), host_cursor_overlay(25, 79, 0x20));
  for (int x = 632; x < 640; ++x) {
    EXPECT_EQ(image[(25 * 18 + 14) * 640 + x], 1 ^ 15);
    EXPECT_EQ(image[(25 * 18 + 15) * 640 + x], 1 ^ 15);
  }
  EXPECT_EQ(image[(25 * 18 + 13) * 640 + 632], 1);
}

}  // namespace
