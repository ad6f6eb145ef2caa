// storedoc-glyph-sheet DOT OUT.png LINE...
//
// Draws glyphs of a glyph file to a PNG for looking at them: one sheet row per
// LINE, cells side by side with no gap (so box lines show whether they join),
// alternate cells on a tinted ground, every pixel 4x4. A LINE is UTF-8 text
// (converted to GB2312) or, starting with "0x", comma-separated cells such as
// 0xA6B9,A6BC.
#include <iconv.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/glyphs/dot_layout.h"
#include "tools/usage.h"

namespace {

// A 16x16 cell therefore covers 64x64 pixels of the sheet.
constexpr int kScale = 4;

bool to_gb2312(const std::string& utf8, std::string* out) {
  iconv_t cd = iconv_open("GB2312", "UTF-8");
  // iconv_open reports failure as -1 cast to the handle type, not as a null pointer.
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in = utf8;
  // GB2312 needs at most two bytes for a character, so twice the input is ample; the extra 4 keeps
  // the buffer non-empty for an empty line.
  std::vector<char> buffer(in.size() * 2 + 4);
  char* in_ptr = in.data();
  char* out_ptr = buffer.data();
  size_t in_left = in.size(), out_left = buffer.size();
  bool ok = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<size_t>(-1);
  iconv_close(cd);
  // iconv has moved out_ptr past the last byte written, so it marks the end of the result.
  out->assign(buffer.data(), out_ptr);
  return ok;
}

// Two-byte cells of one LINE (first byte high); single bytes are skipped.
bool cells_of(const std::string& line, std::vector<int>* cells) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  if (line.rfind("0x", 0) == 0) {
    size_t pos = 2;
    // A bare "0x" never enters the loop and gives a row with no cells; a trailing comma is
    // accepted too.
    while (pos < line.size()) {
      size_t comma = line.find(',', pos);
      std::string item = line.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
      char* end;
      long code = std::strtol(item.c_str(), &end, 16);
      // Trailing junk stops strtol before the end of the item, and an empty item yields 0, which
      // is below the range. Either one refuses the whole line.
      if (*end != '\0' || code < 0xA1A1 || code > 0xFEFE) return false;
      cells->push_back(static_cast<int>(code));
      if (comma == std::string::npos) break;
      pos = comma + 1;
    }
    return true;
  }
  std::string gb;
  if (!to_gb2312(line, &gb)) return false;
  for (size_t i = 0; i + 1 < gb.size(); ++i) {
    unsigned char a = gb[i], b = gb[i + 1];
    if (a >= 0xA1 && b >= 0xA1) {
      cells->push_back(a << 8 | b);
      // Steps over the second byte, which is also high and would otherwise be taken as the first
      // byte of another cell.
      ++i;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (usage_asked(argc, argv, "usage: storedoc-glyph-sheet DOT OUT.png LINE...\n")) return 0;
  if (argc < 4) {
    std::fputs("usage: storedoc-glyph-sheet DOT OUT.png LINE...\n", stderr);
    return 2;
  }
  FILE* dot = std::fopen(argv[1], "rb");
  if (dot == nullptr) {
    std::fprintf(stderr, "storedoc-glyph-sheet: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<std::vector<int>> lines;
  // Starting at 1 keeps the image from having zero width when no line holds a cell.
  size_t widest = 1;
  for (int i = 3; i < argc; ++i) {
    std::vector<int> cells;
    if (!cells_of(argv[i], &cells)) {
      std::fprintf(stderr, "storedoc-glyph-sheet: cannot read the line \"%s\"\n", argv[i]);
      std::fclose(dot);
      return 1;
    }
    widest = std::max(widest, cells.size());
    lines.push_back(cells);
  }

  int width = static_cast<int>(widest) * 16 * kScale, height = static_cast<int>(lines.size()) * 16 * kScale;
  // The sheet starts white, so the space after a shorter line stays blank.
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height, 255);
  for (size_t y = 0; y < lines.size(); ++y) {
    for (size_t x = 0; x < lines[y].size(); ++x) {
      int code = lines[y][x];
      unsigned char glyph[kDotGlyphBytes] = {};
      // A6B9 is row 6, column 25: slot 5 * 94 + 24 = 494, byte offset 15808.
      long offset = static_cast<long>(dot_slot((code >> 8) - 0xA0, (code & 0xFF) - 0xA0)) * kDotGlyphBytes;
      // A glyph that cannot be read is reported, but the sheet is still drawn and written.
      if (std::fseek(dot, offset, SEEK_SET) != 0 || std::fread(glyph, 1, sizeof glyph, dot) != sizeof glyph)
        std::fprintf(stderr, "storedoc-glyph-sheet: no glyph for %04X\n", code);
      for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
          // Each row is two bytes with the leftmost pixel in the top bit: row 3, column 9 is bit
          // 0x40 of byte 7.
          bool ink = glyph[2 * r + c / 8] & (0x80 >> (c % 8));
          // Ink is black. The ground alternates between 255 and 215 along rows and columns, so
          // cell borders show without a gap.
          unsigned char shade = ink ? 0 : ((x + y) % 2 ? 215 : 255);
          for (int dy = 0; dy < kScale; ++dy)
            for (int dx = 0; dx < kScale; ++dx)
              pixels[(y * 16 * kScale + r * kScale + dy) * width + x * 16 * kScale + c * kScale + dx] = shade;
        }
      }
    }
  }
  std::fclose(dot);

  // libpng's simplified API wants the structure zeroed before the version and the other fields are
  // set.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_GRAY;
  // The stride equals the width because 8-bit grey takes one byte per pixel.
  if (!png_image_write_to_file(&image, argv[2], 0, pixels.data(), width, nullptr)) {
    std::fprintf(stderr, "storedoc-glyph-sheet: cannot write %s: %s\n", argv[2], image.message);
    return 1;
  }
  return 0;
}
