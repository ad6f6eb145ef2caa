/*
 * Parses a text of one glyph per line into a map from code point to bitmap. The loader drops a
 * trailing carriage return, skips empty lines and hands the rest to parse_line, which settles the
 * lengths before hex_value indexes into the text. The first malformed line ends the load, with the
 * glyphs read so far left in the map. A code point listed twice keeps its last glyph.
 */
#include "tools/glyphs/unifont_hex.h"

#include <fstream>

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads count hex digits from text at pos into *value.
bool hex_value(const std::string& text, size_t pos, size_t count, uint32_t* value) {
  uint32_t v = 0;
  for (size_t i = 0; i < count; ++i) {
    int d = hex_digit(text[pos + i]);
    if (d < 0) return false;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  *value = v;
  return true;
}

bool parse_line(const std::string& line, char32_t* cp, UnifontGlyph* glyph) {
  size_t colon = line.find(':');
  if (colon == std::string::npos || colon < 4 || colon > 6) return false;
  uint32_t code;
  if (!hex_value(line, 0, colon, &code)) return false;
  size_t digits = line.size() - colon - 1;
  // The digit count alone gives the width: 32 means 2 digits per row, 64 means 4, so row 3 of a
  // 16-wide glyph starts 12 digits after the colon.
  if (digits != 32 && digits != 64) return false;
  glyph->width = digits == 32 ? 8 : 16;
  size_t per_row = digits / 16;
  for (int row = 0; row < 16; ++row) {
    uint32_t bits;
    if (!hex_value(line, colon + 1 + row * per_row, per_row, &bits)) return false;
    glyph->rows[row] = static_cast<uint16_t>(bits);
  }
  *cp = code;
  return true;
}

}  // namespace

bool load_unifont_hex(const std::string& path, UnifontGlyphs* glyphs, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read " + path;
    return false;
  }
  glyphs->clear();
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    char32_t cp;
    UnifontGlyph glyph;
    if (!parse_line(line, &cp, &glyph)) {
      *error = path + ":" + std::to_string(number) + ": not a glyph line";
      return false;
    }
    (*glyphs)[cp] = glyph;
  }
  if (in.bad()) {
    *error = "error reading " + path;
    return false;
  }
  return true;
}
