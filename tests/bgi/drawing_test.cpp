// The drawing operations of the graphics library subset, checked on the pixels
// of the emulated adapter.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/bgi/graphics.h"
#include "platform/vga/vga.h"

namespace {

class BgiDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(bgi_register_linked_driver(), 0);
    int driver = kBgiDetect, mode = 0;
    bgi_init_graph(&driver, &mode, "");
    ASSERT_EQ(kGrOk, bgi_graph_result());
  }
  void TearDown() override { bgi_close_graph(); }
};

int count(int x0, int y0, int x1, int y1, int colour) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += vga_pixel(x, y) == colour;
  return n;
}

bool tile_bit(int pattern, int x, int y) { return bgi_fill_tile(pattern)[y % 8] & (0x80 >> (x % 8)); }

// A rectangle of the fill style, with corners as fillpoly takes them.
void fill_box(int x0, int y0, int x1, int y1) {
  const int box[] = {x0, y0, x1, y0, x1, y1, x0, y1};
  fillpoly(4, box);
}

TEST_F(BgiDrawing, ModeSetGivesColourFifteenAndASolidFill) {
  setcolor(3);
  setfillstyle(kHatchFill, 4);
  int driver = kBgiDetect, mode = 0;
  bgi_init_graph(&driver, &mode, "");
  EXPECT_EQ(15, getcolor());
  setcolor(15);
  fill_box(10, 10, 20, 20);
  EXPECT_EQ(11 * 11, count(10, 10, 20, 20, 15));
}

TEST_F(BgiDrawing, LinesIncludeBothEndsInTheCurrentColourAndLeaveTheControllerAtItsDefaults) {
  struct Case {
    int x1, y1, x2, y2, pixels;
  };
  const Case cases[] = {
      {100, 50, 140, 50, 41}, {60, 10, 60, 30, 21}, {200, 200, 210, 190, 11}, {300, 300, 310, 305, 11}};
  int colour = 1;
  for (const Case& c : cases) {
    setcolor(colour);
    line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(colour, vga_pixel(c.x1, c.y1));
    EXPECT_EQ(colour, vga_pixel(c.x2, c.y2));
    EXPECT_EQ(c.pixels,
              count(std::min(c.x1, c.x2), std::min(c.y1, c.y2), std::max(c.x1, c.x2), std::max(c.y1, c.y2), colour));
    ++colour;
  }
  EXPECT_EQ(0xFF, vga_gc_register(8));
  EXPECT_EQ(0, vga_gc_register(5));
  EXPECT_EQ(0, vga_gc_register(3));
  // Pixels beside a line in the same display byte keep their colour.
  setcolor(9);
  line(0, 400, 15, 400);
  setcolor(12);
  line(3, 400, 3, 400);
  EXPECT_EQ(9, vga_pixel(2, 400));
  EXPECT_EQ(12, vga_pixel(3, 400));
  EXPECT_EQ(9, vga_pixel(4, 400));
}

TEST_F(BgiDrawing, LinesAreClippedAtTheScreenEdges) {
  setcolor(14);
  line(-20, 100, 660, 100);
  EXPECT_EQ(640, count(0, 100, 639, 100, 14));
  line(5, -10, 5, 500);
  EXPECT_EQ(480, count(5, 0, 5, 479, 14));
  EXPECT_EQ(1, count(0, 99, 639, 99, 14));  // the row above holds only the vertical line's pixel
}

TEST_F(BgiDrawing, EveryFillPatternIsLaidOnScreenCoordinates) {
  for (int pattern = kEmptyFill; pattern <= kCloseDotFill; ++pattern) {
    int driver = kBgiDetect, mode = 0;
    bgi_init_graph(&driver, &mode, "");
    // Paint the area first, so that the empty bits must be written as background.
    setfillstyle(kSolidFill, 7);
    fill_box(0, 0, 120, 60);
    setcolor(7);
    setfillstyle(pattern, 12);
    // Two boxes at different offsets: the pattern continues from one to the other.
    fill_box(13, 5, 50, 30);
    fill_box(51, 5, 90, 30);
    for (int y = 6; y < 30; ++y)
      for (int x = 14; x < 90; ++x) {
        if (x == 50 || x == 51) continue;  // the outlines
        ASSERT_EQ(tile_bit(pattern, x, y) ? 12 : 0, vga_pixel(x, y)) << pattern << " at " << x << "," << y;
      }
  }
}

TEST_F(BgiDrawing, PatternsHaveTheirDocumentedShapes) {
  // Light slashes rise to the right, thick backslashes fall to the right; lines
  // are horizontal bands of two pixels; the empty pattern sets nothing, solid everything.
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y) {
      EXPECT_EQ((x + y) % 8 == 7, tile_bit(kLtSlashFill, x, y));
      EXPECT_EQ(tile_bit(kBkSlashFill, x, y), tile_bit(kBkSlashFill, x + 1, y + 1));
      EXPECT_EQ(tile_bit(kSlashFill, x + 1, y), tile_bit(kSlashFill, x, y + 1));
      EXPECT_EQ(y % 4 < 2, tile_bit(kLineFill, x, y));
      EXPECT_FALSE(tile_bit(kEmptyFill, x, y));
      EXPECT_TRUE(tile_bit(kSolidFill, x, y));
    }
  EXPECT_EQ(nullptr, bgi_fill_tile(12));
}

TEST_F(BgiDrawing, AnUnknownPatternKeepsTheStyleAndSetsTheErrorResult) {
  setfillstyle(kSolidFill, 10);
  setfillstyle(13, 4);
  EXPECT_EQ(kGrError, bgi_graph_result());
  EXPECT_EQ(kGrOk, bgi_graph_result());
  setcolor(10);
  fill_box(0, 0, 9, 9);
  EXPECT_EQ(100, count(0, 0, 9, 9, 10));
}

TEST_F(BgiDrawing, APieSliceCoversItsSectorAndIsOutlinedInTheCurrentColour) {
  setcolor(15);
  setfillstyle(kSolidFill, 12);
  pieslice(320, 240, 0, 90, 100);
  EXPECT_EQ(12, vga_pixel(370, 190));            // 45 degrees, halfway out
  EXPECT_EQ(12, vga_pixel(320 + 60, 240 - 78));  // near the arc, inside
  EXPECT_EQ(0, vga_pixel(270, 190));             // 135 degrees: outside the sweep
  EXPECT_EQ(0, vga_pixel(370, 290));             // 315 degrees
  EXPECT_EQ(0, vga_pixel(320 + 72, 240 - 72));   // beyond the radius
  EXPECT_EQ(15, vga_pixel(420, 240));            // the arc at 0 degrees and the end of the first radius
  EXPECT_EQ(15, vga_pixel(320, 140));            // the arc at 90 degrees
  EXPECT_EQ(15, vga_pixel(360, 240));            // along the first radius
  EXPECT_EQ(15, vga_pixel(320, 180));            // along the second radius
  EXPECT_LE(1, count(320 + 69, 240 - 72, 320 + 72, 240 - 69, 15));  // the arc at 45 degrees
  // The covered area is about a quarter of the disc.
  int covered = count(320, 140, 420, 240, 12) + count(320, 140, 420, 240, 15);
  EXPECT_NEAR(M_PI * 100 * 100 / 4, covered, 300);
}

TEST_F(BgiDrawing, APieSliceFillsAcrossWhatIsAlreadyDrawn) {
  // A flood fill would stop at the line; the scanline fill covers both sides of it.
  setcolor(14);
  line(200, 240, 440, 240);
  line(320, 130, 320, 350);
  setcolor(1);
  setfillstyle(kSolidFill, 10);
  pieslice(320, 240, 0, 360, 80);
  EXPECT_EQ(10, vga_pixel(350, 220));
  EXPECT_EQ(10, vga_pixel(290, 260));
  EXPECT_EQ(10, vga_pixel(350, 260));
  EXPECT_EQ(10, vga_pixel(290, 220));
  EXPECT_EQ(14, vga_pixel(210, 240));  // outside the disc the line is left alone
  EXPECT_EQ(0, count(320, 241, 320, 319, 14));
}

TEST_F(BgiDrawing, SliceAnglesWrapAroundAFullTurn) {
  setcolor(15);
  setfillstyle(kSolidFill, 9);
  pieslice(320, 240, 300, 420, 100);  // 300 .. 60 degrees, through 0
  EXPECT_EQ(9, vga_pixel(380, 240 - 10));
  EXPECT_EQ(9, vga_pixel(380, 240 + 10));
  EXPECT_EQ(0, vga_pixel(320, 180));
  EXPECT_EQ(0, vga_pixel(260, 240));
}

TEST_F(BgiDrawing, AdjacentSlicesShareTheirRadius) {
  setcolor(15);
  setfillstyle(kSolidFill, 9);
  pieslice(320, 240, 0, 51, 100);
  setfillstyle(kSolidFill, 10);
  pieslice(320, 240, 51, 102, 100);
  // Points just either side of the 51-degree radius.
  double a = 51 * M_PI / 180;
  int x = 320 + static_cast<int>(60 * std::cos(a)), y = 240 - static_cast<int>(60 * std::sin(a));
  EXPECT_EQ(9, vga_pixel(x + 3, y + 3));
  EXPECT_EQ(10, vga_pixel(x - 3, y - 3));
}

TEST_F(BgiDrawing, APolygonFillsOnlyItsInside) {
  // A U shape: the notch between the arms stays empty.
  const int u[] = {100, 100, 120, 100, 120, 140, 160, 140, 160, 100, 180, 100, 180, 160, 100, 160};
  setcolor(14);
  setfillstyle(kSolidFill, 2);
  fillpoly(8, u);
  EXPECT_EQ(2, vga_pixel(110, 120));
  EXPECT_EQ(2, vga_pixel(170, 120));
  EXPECT_EQ(2, vga_pixel(140, 150));
  EXPECT_EQ(0, vga_pixel(140, 120));
  EXPECT_EQ(14, vga_pixel(100, 100));
  EXPECT_EQ(14, vga_pixel(140, 140));
  EXPECT_EQ(14, vga_pixel(180, 160));
  // A 16 x 16 square from its four corners covers 17 x 17 pixels.
  fill_box(300, 300, 316, 316);
  EXPECT_EQ(15 * 15, count(301, 301, 315, 315, 2));
  EXPECT_EQ(4 * 16, count(300, 300, 316, 316, 14));
  EXPECT_EQ(0, count(299, 299, 317, 299, 14) + count(299, 317, 317, 317, 14));
}

}  // namespace
