// Turning Unifont glyphs into the 16-pixel-wide cells of the glyph file.
//
// 16-wide glyphs are taken as they are. Unifont draws many GB2312 symbols 8
// wide; every double-byte cell is 16 wide, so an 8-wide glyph is widened:
//  - box drawing (U+2500..U+257F) and the horizontal bar U+2015: the glyph is
//    placed at columns 4..11 and its edge columns 0 and 7 are repeated out to
//    the cell edges, so horizontal strokes that reach the edge run the full 16
//    pixels and join the next cell while vertical strokes stay at the centre;
//  - the dashed horizontals (U+2504, U+2505, U+2508, U+2509): every column is
//    doubled, which keeps the dash rhythm across cells;
//  - everything else (round symbols, stars, letters): the inked columns are
//    centred in the 16-pixel cell.
#pragma once
#include "tools/glyphs/glyph16.h"
#include "tools/glyphs/unifont_hex.h"

Glyph16 widen_glyph(char32_t cp, const UnifontGlyph& glyph);
