/*
 * Brings a Unifont glyph to 16 columns, choosing the method by its width and code point. The order
 * of the tests in widen_glyph matters: the dashed lines lie inside the box-drawing range, so they
 * must be picked out first or they would be stretched like solid ones.
 */
#include "tools/glyphs/widen.h"

namespace {

bool is_box_line(char32_t cp) { return (cp >= 0x2500 && cp <= 0x257F) || cp == 0x2015; }

bool is_dashed_horizontal(char32_t cp) { return cp == 0x2504 || cp == 0x2505 || cp == 0x2508 || cp == 0x2509; }

Glyph16 stretch_edges(const UnifontGlyph& glyph) {
  Glyph16 out{};
  for (int row = 0; row < 16; ++row) {
    uint16_t bits = glyph.rows[row] & 0xFF;
    // Column 0 moves to column 4: a row of 0x18 becomes 0x0180, and a full row 0xFF becomes 0x0FF0
    // before its edges are extended.
    uint16_t wide = static_cast<uint16_t>(bits << 4);
    if (bits & 0x80) wide |= 0xF000;  // column 0 reaches the left edge
    if (bits & 0x01) wide |= 0x000F;  // column 7 reaches the right edge
    out[row] = wide;
  }
  return out;
}

Glyph16 double_columns(const UnifontGlyph& glyph) {
  Glyph16 out{};
  for (int row = 0; row < 16; ++row) {
    uint16_t wide = 0;
    // Column n fills columns 2n and 2n + 1, so 0x81 becomes 0xC003.
    for (int col = 0; col < 8; ++col)
      if (glyph.rows[row] & (0x80 >> col)) wide |= static_cast<uint16_t>(0xC000 >> (2 * col));
    out[row] = wide;
  }
  return out;
}

Glyph16 centre(const UnifontGlyph& glyph) {
  uint16_t ink = 0;
  // Ink is gathered over all rows so that they share one shift and the shape is kept.
  for (int row = 0; row < 16; ++row) ink |= glyph.rows[row] & 0xFF;
  Glyph16 out{};
  // A blank glyph has to leave here, since the searches below stop only at an inked column.
  if (ink == 0) return out;
  int left = 0, right = 7;  // inked columns, 0 = leftmost
  while (!(ink & (0x80 >> left))) ++left;
  while (!(ink & (0x80 >> right))) --right;
  int width = right - left + 1;
  // Ink in columns 1 to 5 is 5 wide: it starts at column 5, a shift of 4.
  int start = (16 - width) / 2;  // destination column of the leftmost inked column
  int shift = start - left;      // never negative: the ink is at most 8 - left wide
  for (int row = 0; row < 16; ++row) {
    uint16_t bits = static_cast<uint16_t>((glyph.rows[row] & 0xFF) << 8);  // columns 0..7 at bits 15..8
    out[row] = static_cast<uint16_t>(bits >> shift);
  }
  return out;
}

}  // namespace

Glyph16 widen_glyph(char32_t cp, const UnifontGlyph& glyph) {
  if (glyph.width == 16) {
    Glyph16 out{};
    for (int row = 0; row < 16; ++row) out[row] = glyph.rows[row];
    return out;
  }
  if (is_dashed_horizontal(cp)) return double_columns(glyph);
  if (is_box_line(cp)) return stretch_edges(glyph);
  return centre(glyph);
}
