#include "tools/glyphs/drawn_glyphs.h"

namespace {

// The right-pointing arrow: a broad head that reads as a row pointer, on a short
// shaft. The other three are its quarter turns, so showing them in the order up,
// right, down, left turns the arrow clockwise about the cell centre.
constexpr const char* kRightArrow[16] = {
    "................", "........#.......", "........##......", "........###.....",
    "........####....", "........#####...", ".#############..", ".##############.",
    ".##############.", ".#############..", "........#####...", "........####....",
    "........###.....", "........##......", "........#.......", "................",
};

constexpr const char* kTick[16] = {
    "................", "................", "..............#.", ".............##.",
    "............###.", "...........###..", "..........###...", ".#.......###....",
    ".##.....###.....", ".###...###......", "..###.###.......", "...#####........",
    "....###.........", ".....#..........", "................", "................",
};

Glyph16 from_art(const char* const art[16]) {
  Glyph16 out{};
  for (int row = 0; row < 16; ++row)
    for (int col = 0; col < 16; ++col)
      if (art[row][col] == '#') out[row] |= static_cast<uint16_t>(0x8000 >> col);
  return out;
}

bool pixel(const Glyph16& g, int row, int col) { return g[row] & (0x8000 >> col); }

// A quarter turn clockwise about the cell centre.
Glyph16 turn_clockwise(const Glyph16& g) {
  Glyph16 out{};
  for (int row = 0; row < 16; ++row)
    for (int col = 0; col < 16; ++col)
      if (pixel(g, 15 - col, row)) out[row] |= static_cast<uint16_t>(0x8000 >> col);
  return out;
}

}  // namespace

bool drawn_glyph(int first, int second, Glyph16* out) {
  Glyph16 right = from_art(kRightArrow);
  int code = first << 8 | second;
  switch (code) {
    case 0xA6BC: *out = right; return true;
    case 0xA6BA: *out = turn_clockwise(right); return true;
    case 0xA6BB: *out = turn_clockwise(turn_clockwise(right)); return true;
    case 0xA6B9: *out = turn_clockwise(turn_clockwise(turn_clockwise(right))); return true;
    case 0xA5FA: *out = from_art(kTick); return true;
    default: return false;
  }
}
