/*
 * Loads a console font whole into memory, tells its format by the leading magic bytes and fills a
 * PsfFont. Both loaders take the sizes from the header, copy the bitmaps, then walk the Unicode
 * table glyph by glyph to map code points to glyph numbers. A failure after the header is read can
 * leave the font partly filled, so the result must be checked before the font is used.
 */
#include "tools/glyphs/psf_font.h"

#include <zlib.h>

#include <cstring>

namespace {

// gzread reads plain files as they are, so both forms load the same way.
bool read_all(const std::string& path, std::vector<uint8_t>* out) {
  gzFile in = gzopen(path.c_str(), "rb");
  if (in == nullptr) return false;
  uint8_t chunk[65536];
  int got;
  while ((got = gzread(in, chunk, sizeof chunk)) > 0) out->insert(out->end(), chunk, chunk + got);
  // gzread gives 0 at the end of the data and -1 on an error; both end the loop, and only this
  // test tells them apart.
  bool ok = got == 0;
  gzclose(in);
  return ok;
}

// The top byte is cast first, since shifting it as a signed int would overflow from 0x80 up.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// Decodes one UTF-8 character at *pos; false on a malformed sequence.
bool next_utf8(const std::vector<uint8_t>& data, size_t end, size_t* pos, char32_t* out) {
  // The caller must ensure that *pos is below end. *pos moves only when a whole character has been
  // decoded.
  uint8_t lead = data[*pos];
  // The lead byte gives the number of continuation bytes; a stray continuation byte or a lead of
  // 0xF8 and above gives -1.
  int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0 || *pos + extra >= end) return false;
  // The mask keeps the lead's payload bits, 0x0F for a three-byte character. E2 94 80 then builds
  // up as 0x2, 0x94, 0x2500.
  char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    uint8_t b = data[*pos + i];
    if ((b & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (b & 0x3F);
  }
  *pos += extra + 1;
  *out = cp;
  return true;
}

// Reads the four header bytes unchecked, relying on the size test in load_psf_font.
bool load_psf1(const std::vector<uint8_t>& data, PsfFont* font, std::string* error) {
  uint8_t mode = data[2];
  int count = (mode & 0x01) ? 512 : 256;
  font->width = 8;
  font->height = data[3];
  // At 8 pixels wide a row is one byte, so the height is also the glyph size.
  font->bytes_per_glyph = data[3];
  // With 256 glyphs of 16 rows the table starts at 4 + 4096 = 4100.
  size_t table = 4 + static_cast<size_t>(count) * font->bytes_per_glyph;
  if (data.size() < table) {
    *error = "truncated glyph data";
    return false;
  }
  font->glyphs.assign(data.begin() + 4, data.begin() + table);
  if ((mode & 0x06) == 0) {
    *error = "font has no Unicode table";
    return false;
  }
  // Per glyph: 16-bit code points, 0xFFFE starts sequences (skipped), 0xFFFF ends the glyph.
  size_t pos = table;
  for (int g = 0; g < count; ++g) {
    // Reset for each glyph, so skipping sequences ends with the glyph that holds them.
    bool in_sequences = false;
    for (;;) {
      if (pos + 2 > data.size()) {
        *error = "truncated Unicode table";
        return false;
      }
      uint16_t u = data[pos] | (data[pos + 1] << 8);
      pos += 2;
      if (u == 0xFFFF) break;
      if (u == 0xFFFE)
        in_sequences = true;
      else if (!in_sequences)
        font->glyph_of.emplace(u, g);
    }
  }
  return true;
}

bool load_psf2(const std::vector<uint8_t>& data, PsfFont* font, std::string* error) {
  if (data.size() < 32) {
    *error = "truncated header";
    return false;
  }
  uint32_t header_size = le32(&data[8]), flags = le32(&data[12]), count = le32(&data[16]);
  uint32_t bytes = le32(&data[20]);
  font->height = static_cast<int>(le32(&data[24]));
  font->width = static_cast<int>(le32(&data[28]));
  font->bytes_per_glyph = static_cast<int>(bytes);
  size_t table = header_size + static_cast<size_t>(count) * bytes;
  // The two limits also bound the bitmap area, at 65536 * 4096 bytes.
  if (count > 65536 || bytes > 4096 || data.size() < table) {
    *error = "truncated glyph data";
    return false;
  }
  font->glyphs.assign(data.begin() + header_size, data.begin() + table);
  if ((flags & 1) == 0) {
    *error = "font has no Unicode table";
    return false;
  }
  // Per glyph: UTF-8 characters, 0xFE starts sequences (skipped), 0xFF ends the glyph.
  size_t pos = table;
  for (uint32_t g = 0; g < count; ++g) {
    bool in_sequences = false;
    for (;;) {
      if (pos >= data.size()) {
        *error = "truncated Unicode table";
        return false;
      }
      // 0xFF and 0xFE never occur in UTF-8, so they can be tested for before a character is
      // decoded.
      if (data[pos] == 0xFF) {
        ++pos;
        break;
      }
      if (data[pos] == 0xFE) {
        in_sequences = true;
        ++pos;
        continue;
      }
      char32_t cp;
      if (!next_utf8(data, data.size(), &pos, &cp)) {
        *error = "malformed UTF-8 in the Unicode table";
        return false;
      }
      if (!in_sequences) font->glyph_of.emplace(cp, static_cast<int>(g));
    }
  }
  return true;
}

}  // namespace

bool load_psf_font(const std::string& path, PsfFont* font, std::string* error) {
  std::vector<uint8_t> data;
  if (!read_all(path, &data)) {
    *error = "cannot read " + path;
    return false;
  }
  *font = PsfFont{};
  if (data.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) return load_psf1(data, font, error);
  if (data.size() >= 4 && data[0] == 0x72 && data[1] == 0xB5 && data[2] == 0x4A && data[3] == 0x86)
    return load_psf2(data, font, error);
  *error = path + " is not a PSF font";
  return false;
}
