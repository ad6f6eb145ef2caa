// storedoc-make-dot UNIFONT.hex OUT
//
// Builds the glyph file "DOT" from GNU Unifont: every GB2312 cell is mapped to
// Unicode with iconv, its Unifont glyph is widened to 16 pixels where Unifont
// draws it 8 wide, and the glyphs are laid out as the program reads them. Cells
// GB2312 leaves empty are zero, except the few the program shows, which carry
// glyphs of our own. The file ends after the last character row.
#include <iconv.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/glyphs/dot_layout.h"
#include "tools/glyphs/drawn_glyphs.h"
#include "tools/glyphs/unifont_hex.h"
#include "tools/glyphs/widen.h"
#include "tools/usage.h"

namespace {

// RAII holder of the GB2312 -> UTF-32 converter.
class Gb2312Decoder {
 public:
  Gb2312Decoder() : cd_(iconv_open("UTF-32LE", "GB2312")) {}
  ~Gb2312Decoder() {
    if (ok()) iconv_close(cd_);
  }
  Gb2312Decoder(const Gb2312Decoder&) = delete;
  Gb2312Decoder& operator=(const Gb2312Decoder&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The code point of the two-byte cell, or 0 when GB2312 has no character there.
  char32_t decode(int first, int second) {
    char in[2] = {static_cast<char>(first), static_cast<char>(second)};
    unsigned char out[8];
    char* in_ptr = in;
    char* out_ptr = reinterpret_cast<char*>(out);
    size_t in_left = sizeof in, out_left = sizeof out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1) || in_left != 0 || out_left != 4)
      return 0;
    return out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<char32_t>(out[3]) << 24);
  }

 private:
  iconv_t cd_;
};

struct Cell {
  bool used = false;  // a character of GB2312 or a glyph of our own
  Glyph16 glyph{};
};

int fail(const std::string& message) {
  std::fprintf(stderr, "storedoc-make-dot: %s\n", message.c_str());
  return 1;
}

std::string cell_name(int row, int col) {
  char name[8];
  std::snprintf(name, sizeof name, "%02X%02X", row + 0xA0, col + 0xA0);
  return name;
}

bool write_file(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::string temp = path + ".tmp";
  FILE* out = std::fopen(temp.c_str(), "wb");
  if (out == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  ok = std::fclose(out) == 0 && ok;
  if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
  std::remove(temp.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (usage_asked(argc, argv, "usage: storedoc-make-dot UNIFONT.hex OUT\n")) return 0;
  if (argc != 3) {
    std::fputs("usage: storedoc-make-dot UNIFONT.hex OUT\n", stderr);
    return 2;
  }
  UnifontGlyphs unifont;
  std::string error;
  if (!load_unifont_hex(argv[1], &unifont, &error)) return fail(error);
  Gb2312Decoder decoder;
  if (!decoder.ok()) return fail("iconv has no GB2312 converter");

  static Cell cells[95][95];  // [row][column], 1..94
  int last_row = 0;
  for (int row = 1; row <= 94; ++row) {
    for (int col = 1; col <= 94; ++col) {
      Cell& cell = cells[row][col];
      char32_t cp = decoder.decode(row + 0xA0, col + 0xA0);
      bool drawn = drawn_glyph(row + 0xA0, col + 0xA0, &cell.glyph);
      if (drawn && cp != 0) return fail("cell " + cell_name(row, col) + " is a GB2312 character, not a free cell");
      if (cp != 0) {
        auto it = unifont.find(cp);
        if (it == unifont.end()) return fail("Unifont has no glyph for cell " + cell_name(row, col));
        cell.glyph = widen_glyph(cp, it->second);
      }
      cell.used = drawn || cp != 0;
      if (cp != 0) last_row = row;
    }
  }
  if (last_row < 16) return fail("iconv's GB2312 has no character rows");

  // The file ends after the last character row. The symbol rows 12..15 share
  // slots with the first character row; GB2312 leaves them empty, and a cell in
  // use there would be lost, so that is refused.
  int slots = dot_slot(last_row, 94) + 1;
  std::vector<int> owner(slots, -1);
  std::vector<unsigned char> bytes(static_cast<size_t>(slots) * kDotGlyphBytes, 0);
  for (int row = 1; row <= last_row; ++row) {
    for (int col = 1; col <= 94; ++col) {
      const Cell& cell = cells[row][col];
      if (!cell.used) continue;
      int slot = dot_slot(row, col);
      if (owner[slot] >= 0)
        return fail("cells " + cell_name(owner[slot] / 100, owner[slot] % 100) + " and " + cell_name(row, col) +
                    " share a slot");
      owner[slot] = row * 100 + col;
      unsigned char* glyph = &bytes[static_cast<size_t>(slot) * kDotGlyphBytes];
      for (int r = 0; r < 16; ++r) {
        glyph[2 * r] = static_cast<unsigned char>(cell.glyph[r] >> 8);
        glyph[2 * r + 1] = static_cast<unsigned char>(cell.glyph[r] & 0xFF);
      }
    }
  }
  if (!write_file(argv[2], bytes)) return fail(std::string("cannot write ") + argv[2]);
  return 0;
}
