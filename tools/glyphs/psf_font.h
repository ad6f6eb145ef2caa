// Reader of Linux console fonts (PSF1 and PSF2, plain or gzip-compressed) with
// their Unicode tables, enough to pick 8x16 glyphs by code point.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct PsfFont {
  int width = 0;
  int height = 0;
  int bytes_per_glyph = 0;
  std::vector<uint8_t> glyphs;       // glyph after glyph, rows top to bottom
  std::map<char32_t, int> glyph_of;  // code point -> glyph number (first glyph that lists it)

  const uint8_t* glyph(int number) const { return glyphs.data() + number * bytes_per_glyph; }
};

// Loads path into *font. On failure returns false and says why in *error.
bool load_psf_font(const std::string& path, PsfFont* font, std::string* error);
