#include "screen/glyphs.h"

#include <cstring>

#include "platform/dos/dos_file.h"
#include "screen/ascii_font.h"

namespace {
uint8_t g_hanzi[32];
const uint8_t kBlank[16] = {};

// Glyphs once read from "DOT", by their slot in the file. A slot is filled on
// its first good read only: a failed read is tried again the next time.
constexpr int32_t kGlyphSlots = 94 * 94;
uint8_t g_cached[kGlyphSlots][32];
bool g_cached_read[kGlyphSlots];
}  // namespace

const uint8_t* ascii_glyph(char c) {
  if (c < 0) return kBlank;
  return kAsciiFont[static_cast<int>(c)];
}

int32_t hanzi_glyph_offset(uint16_t code) {
  // One 16-bit subtraction of 0x2020 gives the row in the low byte and the
  // column in the high byte.
  uint16_t pair = static_cast<uint16_t>((code & 0x7F7F) - 0x2020);
  int32_t row = pair & 0xFF;
  int32_t column = pair >> 8;
  int32_t index = (row - 1) * 94 + (column - 1);
  if (row >= 16) index -= 296;  // the character rows sit 296 slots earlier than in a full table
  return index * 32;
}

void hanzi_glyphs_forget() { std::memset(g_cached_read, 0, sizeof g_cached_read); }

const uint8_t* hanzi_glyph(uint16_t code) {
  int32_t offset = hanzi_glyph_offset(code);
  const int32_t slot = offset / 32;
  const bool cacheable = offset >= 0 && slot < kGlyphSlots;
  if (cacheable) {
    if (g_cached_read[slot]) {
      std::memcpy(g_hanzi, g_cached[slot], sizeof g_hanzi);
      return g_hanzi;
    }
  }
  DosFile file(kGlyphFile, kDosRead, false);
  if (!file.ok()) return g_hanzi;
  uint8_t glyph[32];
  if (dos_seek(file.handle(), offset) && dos_read(file.handle(), glyph, sizeof glyph) == 32) {
    std::memcpy(g_hanzi, glyph, sizeof glyph);
    if (cacheable) {
      std::memcpy(g_cached[slot], glyph, sizeof glyph);
      g_cached_read[slot] = true;
    }
  }
  return g_hanzi;
}
