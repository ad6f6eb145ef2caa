// The glyph file the build makes, linked into the current folder as an
// installation has it beside the program: each hanzi a dialogue draws is then
// read from it once and kept, where without it every one drawn tries the file
// again (an open for each character of every redraw).
#pragma once
#include <unistd.h>

#include "screen/glyphs.h"

inline bool link_glyph_file() {
#ifdef STOREDOC_FUZZ_DOT
  return ::symlink(STOREDOC_FUZZ_DOT, kGlyphFile) == 0;
#else
  return false;
#endif
}
