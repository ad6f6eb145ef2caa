// Where a GB2312 cell's glyph sits in the glyph file "DOT": 32-byte glyphs with
// no header; the symbol rows 1..15 at (row-1)*94 + (column-1), the character
// rows from row 16 296 slots earlier. The first character, B0A1, is slot 1114.
#pragma once

constexpr int kDotGlyphBytes = 32;
constexpr int kDotRowShift = 296;  // slots the character rows sit before a full 94x94 table

// row and column 1..94 (the first and second byte minus 0xA0).
constexpr int dot_slot(int row, int column) {
  int slot = (row - 1) * 94 + (column - 1);
  return row >= 16 ? slot - kDotRowShift : slot;
}
static_assert(dot_slot(0xB0 - 0xA0, 0xA1 - 0xA0) == 1114);
