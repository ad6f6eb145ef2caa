// Reader of GNU Unifont's .hex format: "XXXX:" then 32 hex digits (an 8x16
// glyph, one byte per row) or 64 (a 16x16 glyph, two bytes per row).
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

struct UnifontGlyph {
  int width = 0;           // 8 or 16
  uint16_t rows[16] = {};  // top to bottom; the leftmost pixel is bit width-1
};

using UnifontGlyphs = std::unordered_map<char32_t, UnifontGlyph>;

// Loads every glyph of path into *glyphs. On failure returns false and says
// why (with the line number) in *error.
bool load_unifont_hex(const std::string& path, UnifontGlyphs* glyphs, std::string* error);
