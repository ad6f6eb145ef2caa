// A text cut into lines of a fixed number of bytes, as the hint panel and the
// caption box show it: every full line, then the rest (empty when the text fills
// its last line exactly). Bytes are cut as they come, a GB2312 character included.
#pragma once
#include <cstdint>
#include <cstring>

constexpr uint32_t kMaxPieceBytes = 64;

// Calls draw(line, piece) for line 0, 1, ...; width is at most kMaxPieceBytes.
template <typename Draw>
void for_each_piece(const char* text, uint32_t width, Draw draw) {
  if (width == 0 || width > kMaxPieceBytes) width = kMaxPieceBytes;
  const uint32_t length = static_cast<uint32_t>(std::strlen(text));
  for (uint32_t line = 0; line <= length / width; ++line) {
    char piece[kMaxPieceBytes + 1] = {};
    const uint32_t start = line * width;
    uint32_t n = length > start ? length - start : 0;
    if (n > width) n = width;
    std::memcpy(piece, text + start, n);
    draw(line, piece);
  }
}
