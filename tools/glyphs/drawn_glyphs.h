// Glyphs of cells that GB2312 leaves empty but the program shows: the turning
// arrow A6B9 (up), A6BC (right, also the row pointer of lists), A6BA (down),
// A6BB (left), and the tick mark A5FA.
#pragma once
#include "tools/glyphs/glyph16.h"

// first and second are the two bytes of the cell (0xA1..0xFE). Returns false
// for a cell we draw nothing for.
bool drawn_glyph(int first, int second, Glyph16* out);
