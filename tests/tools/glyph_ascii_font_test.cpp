// Known facts of the program's 8x16 table (code page 437 glyphs of the VGA font).
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "screen/ascii_font.h"

namespace {

int ink(int code) {
  int n = 0;
  for (unsigned char row : kAsciiFont[code]) n += std::popcount(row);
  return n;
}

TEST(GlyphAsciiFont, BlankAndPictographCodes) {
  EXPECT_EQ(0, ink(0x00));
  EXPECT_EQ(0, ink(' '));
  EXPECT_GT(ink(0x01), 10);  // ☺
  EXPECT_GT(ink(0x02), ink(0x01)) << "the filled smiley outweighs the open one";
  EXPECT_GT(ink(0x7F), 10);  // ⌂
}

TEST(GlyphAsciiFont, PrintableCodesAreInkedAndDistinct) {
  for (int a = 0x21; a <= 0x7E; ++a) {
    EXPECT_GT(ink(a), 0) << "code " << a;
    for (int b = a + 1; b <= 0x7E; ++b) EXPECT_NE(0, std::memcmp(kAsciiFont[a], kAsciiFont[b], 16)) << a << " " << b;
  }
}

TEST(GlyphAsciiFont, CapitalAHasItsApexAndCrossbar) {
  const unsigned char* a = kAsciiFont['A'];
  int top = 0;
  while (top < 16 && a[top] == 0) ++top;
  ASSERT_LT(top, 8);
  EXPECT_EQ(1, std::popcount(a[top])) << "a single-pixel apex";
  bool crossbar = false;
  for (int r = top + 2; r < 14; ++r) crossbar = crossbar || std::popcount(a[r]) >= 6;
  EXPECT_TRUE(crossbar);
  EXPECT_EQ(0, a[15]) << "letters leave the bottom rows free";
}

}  // namespace
