/*
 * Checks the drawing routines by what they leave in video memory: text, fields, glyphs, fills and
 * lines are drawn, then read back as characters with screen_text or as colours with vga_pixel and
 * count_pixels. Where a test must show that nothing outside the shape was touched, it paints a
 * known background first. The graphics controller registers are shared state, so two tests also
 * check that drawing puts them back to their defaults.
 */
#include <gtest/gtest.h>

#include "platform/vga/vga.h"
#include "screen/draw.h"
#include "screen/glyphs.h"
#include "tests/support/fixture.h"
#include "tests/support/screen_text.h"

namespace {

using DrawTest = ScreenTest;

// The code holds the lead byte low and the trail byte high, as a little-endian read of the two
// text bytes gives. A glyph takes 32 bytes.
TEST_F(DrawTest, GlyphFileOffsets) {
  // 35648 is 1114 * 32, while the row formula used for symbols would give 15 * 94 * 32 = 45120 for
  // lead byte B0, so characters need a base of their own.
  EXPECT_EQ(35648, hanzi_glyph_offset(0xA1B0));                        // first character B0 A1
  EXPECT_EQ(0, hanzi_glyph_offset(0xA1A1));                            // first symbol
  EXPECT_EQ(((9 - 1) * 94 + 5 - 1) * 32, hanzi_glyph_offset(0xA5A9));  // "━" A9 A5, row 9
}

TEST_F(DrawTest, TextReadsBackAndLeavesControllerInDefaultState) {
  draw_text_opaque(16, 36, "入库A1", 14, 2);
  EXPECT_EQ("入库A1", screen_text(16, 36, 6, 14));
  // Mode, bit mask, set/reset enable and logic function: a value left behind in one of them would
  // distort the next plain write to video memory.
  EXPECT_EQ(0, vga_gc_register(5));
  EXPECT_EQ(0xFF, vga_gc_register(8));
  EXPECT_EQ(0, vga_gc_register(1));
  EXPECT_EQ(0, vga_gc_register(3));
}

struct FieldCase {
  const char* name;
  const char* text;
  uint16_t cells;
  bool right;
  const char* shown;
};

class FieldTest : public ScreenTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldTest, CutsAndPads) {
  const FieldCase& c = GetParam();
  fill_rect(0, 100, 200, 16, 5);
  if (c.right) {
    draw_text_right(8, 100, c.text, 15, 1, c.cells);
  } else {
    draw_text_field(8, 100, c.text, 15, 1, c.cells);
  }
  EXPECT_EQ(c.shown, screen_text(8, 100, c.cells, 15));
  // The field paints exactly its cells.
  EXPECT_EQ(0, count_pixels(8, 100, 8 * c.cells, 16, 5));
  EXPECT_EQ(16 * 8, count_pixels(8 + 8 * c.cells, 100, 8, 16, 5));
}

// Text too long loses its end, even when right-aligned. A double-byte character with one cell left
// is dropped whole: "AB库" in three cells ends in a blank.
INSTANTIATE_TEST_SUITE_P(Fields, FieldTest,
                         ::testing::Values(FieldCase{"HanziThenLetterInThree", "库A", 3, false, "库 "},
                                           FieldCase{"HanziInLastCell", "AB库", 3, false, "AB "},
                                           FieldCase{"PaddedWithBlanks", "AB", 5, false, "AB   "},
                                           FieldCase{"CutAtWidth", "ABCDEF", 4, false, "ABCD"},
                                           FieldCase{"RightAlignedShort", "12", 5, true, "   12"},
                                           FieldCase{"RightAlignedLongCut", "ABCDEF", 4, true, "ABCD"},
                                           FieldCase{"RightAlignedHanziAtLastCell", "A库", 2, true, "A "}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawTest, LineClipping) {
  draw_hline(640, 10, 20, 15);
  draw_hline(10, 480, 20, 15);
  EXPECT_EQ(0, count_pixels(0, 0, 640, 480, 15));
  draw_hline(630, 10, 50, 15);
  EXPECT_EQ(10, count_pixels(600, 10, 40, 1, 15));
  EXPECT_EQ(0, count_pixels(0, 11, 640, 1, 15));  // nothing wrapped into the next row
  // Both ends lie inside one screen byte (pixels 0 to 7), so the left and right edges must be
  // masked together.
  draw_hline(3, 20, 3, 12);
  EXPECT_EQ(3, count_pixels(0, 20, 16, 1, 12));
  EXPECT_EQ(12, vga_pixel(3, 20));
  EXPECT_EQ(12, vga_pixel(5, 20));
  EXPECT_EQ(0, vga_pixel(6, 20));
}

TEST_F(DrawTest, GlyphAtSevenModEightKeepsNeighbours) {
  fill_rect(0, 200, 64, 16, 9);
  draw_char(7, 200, '|', 14);
  draw_hanzi(23, 200, 0xE2BF, 14);  // 库
  // The '|' glyph lands in bytes 0 and 1, the character in bytes 2..4; the background around stays.
  EXPECT_EQ(9, vga_pixel(6, 208));
  EXPECT_GT(count_pixels(7, 200, 8, 16, 14), 0);
  EXPECT_GT(count_pixels(23, 200, 16, 16, 14), 0);
  EXPECT_EQ(0, count_pixels(0, 200, 7, 16, 14));
  EXPECT_EQ(0, count_pixels(39, 200, 25, 16, 14));
  // Of the 1024 pixels, those not in the glyph colour must still be background; a third colour
  // would break the sum.
  EXPECT_EQ(16 * 64 - count_pixels(0, 200, 64, 16, 14), count_pixels(0, 200, 64, 16, 9));
  EXPECT_EQ("库", screen_text(23, 200, 2, 14));
}

TEST_F(DrawTest, FillOpXorTwiceRestores) {
  draw_text_opaque(0, 0, "AB", 0, 7);
  fill_rect_op(0, 0, 16, 16, 12, 3);
  // 12 ^ 7 is 11; the second pass gives 11 ^ 12 = 7 again.
  EXPECT_EQ(12 ^ 7, vga_pixel(15, 15));
  fill_rect_op(0, 0, 16, 16, 12, 3);
  EXPECT_EQ("AB", screen_text(0, 0, 2, 0));
  EXPECT_EQ(0, vga_gc_register(3));
}

TEST_F(DrawTest, DitherLinesAreCheckerboards) {
  draw_dither_hline(10, 30, 6, 15, 1);  // colour where x + y is odd, dark grey where even
  for (int x = 10; x < 16; ++x) EXPECT_EQ(((x + 30) & 1) ? 15 : 8, vga_pixel(x, 30)) << x;
  draw_dither_vline(50, 41, 5, 14, 2);
  for (int y = 41; y < 46; ++y) EXPECT_EQ(((50 + y) & 1) ? 14 : 7, vga_pixel(50, y)) << y;
  draw_dither_vline(60, 478, 10, 14, 2);  // cut at the bottom
  // Rows 478 and 479 remain, one pixel in each colour, hence the sum.
  EXPECT_EQ(2, count_pixels(60, 470, 1, 10, 14) + count_pixels(60, 470, 1, 10, 7));
}

}  // namespace
