// Reads text back from the emulated display by matching glyphs: the single-byte
// table and the glyph file "DOT". Used by screen assertions.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Loads the glyph file used for matching double-byte characters; false when missing.
bool screen_text_load_glyphs(const std::string& dot_path);
// The GB2312 text drawn at (x, y) over `cells` 8-pixel cells in colour fg:
// blank cells read as ' ', cells that match no glyph as '?'.
std::string screen_text(int x, int y, int cells, uint8_t fg);
// Path of the DOT built with the project (STOREDOC_BIN/../share/DOT).
std::string built_dot_path();
// Counts the pixels of colour c in a rectangle.
int count_pixels(int x, int y, int w, int h, uint8_t c);
// The visible page as palette indexes, 640 x 480, for before/after comparisons.
std::vector<uint8_t> visible_screen();
