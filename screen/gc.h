// Graphics controller register access, as the primitives program it.
#pragma once
#include <cstdint>

#include "platform/vga/vga.h"

enum GcIndex : uint8_t { kGcSetReset = 0, kGcEnableSetReset = 1, kGcFunction = 3, kGcMode = 5, kGcBitMask = 8 };

inline void gc_set(GcIndex index, uint8_t data) { vga_out16(kVgaGcPort, static_cast<uint16_t>(index | (data << 8))); }
// Read (loads the latches), then write: pixels outside the bit mask keep their colours.
inline void gc_latch_write(uint16_t offset, uint8_t value) {
  (void)vga_read(offset);
  vga_write(offset, value);
}
