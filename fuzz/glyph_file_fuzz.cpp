// Random glyph files (DOT) through the glyph reader. The first byte says how
// many codes follow as byte pairs (first byte, second byte); the rest is the
// file. Each glyph read must be the file's 32 bytes at the code's offset where
// the file holds them, and the glyph read before it where it does not.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_folder.h"
#include "screen/glyphs.h"

namespace {
// Codes every input reads besides its own: the first symbol, the last symbol
// row, the first and last characters, and codes outside the table.
const uint16_t kFixedCodes[] = {0xA1A1, 0xFEA9, 0xA1B0, 0xF9F7, 0xFEF7, 0x2020, 0x0000, 0xFFFF, 0x1F1F, 0xA180};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = ::chdir(fuzz_folder().c_str()) == 0;
  if (!ready || size == 0) return 0;
  size_t count = data[0];
  if (1 + 2 * count > size) count = (size - 1) / 2;
  const uint8_t* codes = data + 1;
  const uint8_t* body = codes + 2 * count;
  const size_t body_size = size - 1 - 2 * count;
  (void)fuzz_file(kGlyphFile, body, body_size);
  hanzi_glyphs_forget();

  // The reader hands out one buffer; a code outside the table leaves it as it was.
  static const uint8_t* const buffer = hanzi_glyph(0xFFFF);
  uint8_t before[32];
  // A failed read must not be kept: the fixed codes are read a second time
  // whatever the first gave; an input's codes only when they were held (a
  // second failing read takes the same steps as the first, one more open).
  auto check = [&](uint16_t code, bool always_again) {
    std::memcpy(before, buffer, sizeof before);
    const uint8_t* glyph = hanzi_glyph(code);
    if (glyph != buffer) std::abort();
    const int32_t offset = hanzi_glyph_offset(code);
    const bool held = offset >= 0 && static_cast<size_t>(offset) + 32 <= body_size;
    if (std::memcmp(glyph, held ? body + offset : before, 32) != 0) std::abort();
    // Read again, now from what was kept.
    if ((held || always_again) && std::memcmp(hanzi_glyph(code), held ? body + offset : before, 32) != 0) std::abort();
  };
  for (uint16_t code : kFixedCodes) check(code, true);
  for (size_t i = 0; i < count; ++i) check(static_cast<uint16_t>(codes[2 * i] | codes[2 * i + 1] << 8), false);
  return 0;
}
