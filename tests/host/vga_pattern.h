// Drawing into the emulated adapter for host tests, through write mode 2 as a
// driver would: the colour goes to every plane, the bit mask picks the pixels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vga/vga.h"

inline void pattern_fill(int x0, int y0, int x1, int y1, uint8_t colour) {
  vga_out16(kVgaGcPort, 0x0205);  // write mode 2
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint16_t offset = static_cast<uint16_t>(y * (kVgaWidth / 8) + x / 8);
      vga_out16(kVgaGcPort, static_cast<uint16_t>(((0x80 >> (x % 8)) << 8) | 0x08));
      vga_read(offset);  // latches keep the other pixels of the byte
      vga_write(offset, colour);
    }
  }
  vga_out16(kVgaGcPort, 0xFF08);
  vga_out16(kVgaGcPort, 0x0005);
}

// Every colour, single-pixel detail and a few blocks.
inline void pattern_draw() {
  for (int c = 0; c < 16; ++c) pattern_fill(c * 40, 0, c * 40 + 40, 30, static_cast<uint8_t>(c));
  for (int x = 0; x < kVgaWidth; x += 3) pattern_fill(x, 100, x + 1, 101, static_cast<uint8_t>(x % 16));
  pattern_fill(101, 201, 333, 377, 9);
  pattern_fill(639, 479, 640, 480, 14);
  pattern_fill(0, 479, 1, 480, 12);
}

inline std::vector<uint8_t> visible_image() {
  std::vector<uint8_t> image(static_cast<size_t>(kVgaWidth) * kVgaHeight);
  vga_visible_indexes(image.data());
  return image;
}

// A fresh directory under the system's temporary directory.
std::string make_temp_dir();
