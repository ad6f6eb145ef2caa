/*
 * Recovers text from pixels. The glyph file is turned into a map from bitmap to character code,
 * and screen_text() cuts the same bitmaps out of the display and looks them up. Glyphs must be
 * loaded first, otherwise no double-byte character is found. Matching is exact, so one stray pixel
 * in the text colour makes a cell unreadable.
 */
#include "tests/support/screen_text.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>

#include "platform/vga/vga.h"
#include "screen/ascii_font.h"

namespace {

// Glyph bits in byte order, the shorter first.
struct BitsLess {
  bool operator()(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) const {
    // Comparing sizes first means memcmp only sees vectors of equal length.
    if (a.size() != b.size()) return a.size() < b.size();
    return !a.empty() && std::memcmp(a.data(), b.data(), a.size()) < 0;
  }
};

std::map<std::vector<uint8_t>, uint16_t, BitsLess>& hanzi_index() {
  static std::map<std::vector<uint8_t>, uint16_t, BitsLess> index;
  return index;
}

// The cell's row bits of colour fg, `width` pixels wide.
std::vector<uint8_t> cell_bits(int x, int y, int width, uint8_t fg) {
  std::vector<uint8_t> bits(static_cast<size_t>(16 * width / 8), 0);
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < width; ++c) {
      // Bits run from the left, highest first: at width 16, row 2 and column 9 set bit 0x40 of
      // byte 5.
      if (vga_pixel(x + c, y + r) == fg) bits[r * (width / 8) + c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
    }
  }
  return bits;
}

// Glyph index in the file back to the character code.
uint16_t code_of_index(int index) {
  // From glyph 1114 on the file holds the character rows, 296 slots early.
  int row, column;
  // The limit is 1114. Index 0 gives row 1, column 1; index 1114 gives 1410, which is row 16,
  // column 1, bytes B0 A1.
  if (index < 15 * 94 - 296) {
    row = index / 94 + 1;
    column = index % 94 + 1;
  } else {
    int full = index + 296;
    row = full / 94 + 1;
    column = full % 94 + 1;
  }
  return static_cast<uint16_t>((row + 0xA0) | ((column + 0xA0) << 8));
}

}  // namespace

std::string built_dot_path() {
  const char* bin = std::getenv("STOREDOC_BIN");
  return std::string(bin ? bin : STOREDOC_BIN_DIR) + "/../share/DOT";
}

bool screen_text_load_glyphs(const std::string& dot_path) {
  std::ifstream in(dot_path, std::ios::binary);
  if (!in) return false;
  hanzi_index().clear();
  std::vector<uint8_t> glyph(32);
  for (int index = 0; in.read(reinterpret_cast<char*>(glyph.data()), 32); ++index) {
    bool blank = true;
    for (uint8_t b : glyph) blank = blank && b == 0;
    // Blank glyphs stay out, or two empty cells would read as a double-byte character. When two
    // glyphs look the same, emplace keeps the first.
    if (!blank) hanzi_index().emplace(glyph, code_of_index(index));
  }
  return true;
}

std::string screen_text(int x, int y, int cells, uint8_t fg) {
  std::string text;
  for (int cell = 0; cell < cells;) {
    int cx = x + cell * 8;
    // The wide match is tried first, because half of a double-byte character could pass for a
    // single-byte one. It needs two cells, so the last cell is always read as single-byte.
    if (cell + 1 < cells) {
      auto it = hanzi_index().find(cell_bits(cx, y, 16, fg));
      if (it != hanzi_index().end()) {
        text += static_cast<char>(it->second & 0xFF);
        text += static_cast<char>(it->second >> 8);
        cell += 2;
        continue;
      }
    }
    std::vector<uint8_t> bits = cell_bits(cx, y, 8, fg);
    char found = '?';
    for (int c = 32; c < 127 && found == '?'; ++c) {
      if (std::memcmp(bits.data(), kAsciiFont[c], 16) == 0) found = static_cast<char>(c);
    }
    text += found;
    ++cell;
  }
  return text;
}

int count_pixels(int x, int y, int w, int h, uint8_t c) {
  int n = 0;
  for (int r = 0; r < h; ++r)
    for (int k = 0; k < w; ++k) n += vga_pixel(x + k, y + r) == c;
  return n;
}

std::vector<uint8_t> visible_screen() {
  std::vector<uint8_t> image(static_cast<size_t>(kVgaWidth) * kVgaHeight);
  vga_visible_indexes(image.data());
  return image;
}
