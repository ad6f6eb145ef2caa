/*
 * Models the data path of the VGA graphics controller: port writes set registers, a CPU read
 * copies one byte of each plane into the latches, and a CPU write combines its byte, the registers
 * and the latches into new plane bytes. Writes do not load the latches, so a caller that wants to
 * keep the masked pixels of a byte must read that offset first. The write modes all end in store,
 * which also counts changes to the visible page. The pixel readers look at the planes directly and
 * leave the latches alone.
 */
#include "platform/vga/vga.h"

#include <cstring>

#include "platform/vga/vga_state.h"

// vga_batch.cpp changes this state directly too, so its shortcuts must keep matching the write
// modes here.
VgaAdapter g_vga;

namespace {

// Bits leaving on the right return on the left: 0x81 rotated by 1 is 0xC0.
uint8_t rotate_right(uint8_t v, int n) {
  n &= 7;
  return n ? static_cast<uint8_t>((v >> n) | (v << (8 - n))) : v;
}

// The ALU step: combine a plane's data with its latch by the function select.
uint8_t apply_function(uint8_t data, uint8_t latch) {
  // Bits 3 and 4 of this register select the function; the low three hold the rotate count.
  switch ((g_vga.gc[kRotate] >> 3) & 3) {
    case 1: return data & latch;
    case 2: return data | latch;
    case 3: return data ^ latch;
    default: return data;
  }
}

// The bit mask step: masked bits come from the ALU, the others from the latch.
uint8_t apply_bit_mask(uint8_t value, uint8_t latch) {
  uint8_t mask = g_vga.gc[kBitMask];
  // With mask 0xF0, value 0xFF and latch 0x55 the result is 0xF5.
  return static_cast<uint8_t>((value & mask) | (latch & ~mask));
}

void store(uint16_t offset, const uint8_t out[4]) {
  for (int p = 0; p < 4; ++p) g_vga.planes[p][offset] = out[p];
  // One count per write, not per plane, and even when the bytes stay the same.
  if (offset < kVisibleBytes) ++g_vga.changes;
}

// Modes 0 and 3 stay out of line, so that the common mode 2 write saves no registers.
[[gnu::noinline]] void write_mode0(uint16_t offset, uint8_t cpu) {
  uint8_t data = rotate_right(cpu, g_vga.gc[kRotate] & 7);
  uint8_t out[4];
  for (int p = 0; p < 4; ++p) {
    uint8_t d = data;
    // A plane enabled for set/reset ignores the CPU byte and takes a solid 0xFF or 0x00.
    if (g_vga.gc[kEnableSetReset] & (1 << p)) d = (g_vga.gc[kSetReset] & (1 << p)) ? 0xFF : 0x00;
    out[p] = apply_bit_mask(apply_function(d, g_vga.latch[p]), g_vga.latch[p]);
  }
  store(offset, out);
}

// The CPU byte, function and bit mask play no part, so a read followed by this write copies eight
// pixels in all planes.
void write_mode1(uint16_t offset) { store(offset, g_vga.latch); }

// The plane bytes of a colour in write mode 2: 0xFF where the colour has the plane.
struct ColourPlanes {
  // Colour 5 (binary 0101) becomes FF 00 FF 00, plane 0 first.
  uint8_t bytes[16][4];
  constexpr ColourPlanes() : bytes{} {
    for (int c = 0; c < 16; ++c)
      for (int p = 0; p < 4; ++p) bytes[c][p] = (c >> p) & 1 ? 0xFF : 0x00;
  }
  const uint8_t* operator[](int c) const { return bytes[c]; }
};
constexpr ColourPlanes kColourPlanes;

// The text and box primitives write in this mode, so it reads the function
// select and the bit mask once and treats the four planes as one word.
void write_mode2(uint16_t offset, uint8_t cpu) {
  uint32_t latch = 0, data = 0;
  // Words are loaded and stored with the same byte order, so byte p stays plane p on any host.
  std::memcpy(&latch, g_vga.latch, 4);
  std::memcpy(&data, kColourPlanes[cpu & 15], 4);
  uint32_t value = data;
  switch ((g_vga.gc[kRotate] >> 3) & 3) {
    case 1: value = data & latch; break;
    case 2: value = data | latch; break;
    case 3: value = data ^ latch; break;
    default: break;
  }
  // Repeats the mask for each plane: 0x3C becomes 0x3C3C3C3C.
  const uint32_t mask = g_vga.gc[kBitMask] * 0x01010101u;
  const uint32_t word = (value & mask) | (latch & ~mask);
  uint8_t out[4];
  std::memcpy(out, &word, 4);
  store(offset, out);
}

[[gnu::noinline]] void write_mode3(uint16_t offset, uint8_t cpu) {
  // The CPU byte acts as a mask here, not as data: 0xF0 unrotated with bit mask 0x3C leaves 0x30.
  // The colour comes from set/reset for all planes, whatever the enable register holds.
  uint8_t mask = static_cast<uint8_t>(rotate_right(cpu, g_vga.gc[kRotate] & 7) & g_vga.gc[kBitMask]);
  uint8_t out[4];
  for (int p = 0; p < 4; ++p) {
    uint8_t d = (g_vga.gc[kSetReset] & (1 << p)) ? 0xFF : 0x00;
    uint8_t v = apply_function(d, g_vga.latch[p]);
    out[p] = static_cast<uint8_t>((v & mask) | (g_vga.latch[p] & ~mask));
  }
  store(offset, out);
}

}  // namespace

void vga_reset() {
  std::memset(&g_vga, 0, sizeof g_vga);
  g_vga.gc[kBitMask] = 0xFF;
  g_vga.gc[kColorDontCare] = 0x0F;
  g_vga.gc[kMisc] = 0x05;
  // The count falls back to 1 here, so compare counts for inequality, not for growth.
  g_vga.changes = 1;
}

void vga_out8(uint16_t port, uint8_t value) {
  if (port == kVgaGcPort) {
    g_vga.gc_index = value & 0x0F;
  } else if (port == kVgaGcPort + 1) {
    // Indexes 9 to 15 can be selected, but data sent to them is dropped.
    if (g_vga.gc_index < 9) g_vga.gc[g_vga.gc_index] = value;
  }
}

void vga_out16(uint16_t port, uint16_t value) {
  // The index must go first, because the data write lands in the register it selects.
  vga_out8(port, static_cast<uint8_t>(value & 0xFF));
  vga_out8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

uint8_t vga_read(uint16_t offset) {
  // The latches are loaded in both read modes.
  for (int p = 0; p < 4; ++p) g_vga.latch[p] = g_vga.planes[p][offset];
  if (g_vga.gc[kMode] & 0x08) {
    // Read mode 1: a bit is set where the pixel matches the colour compare.
    uint8_t result = 0xFF;
    // Each compared plane clears the bits that differ; with no plane selected the result stays
    // 0xFF.
    for (int p = 0; p < 4; ++p) {
      if (!(g_vga.gc[kColorDontCare] & (1 << p))) continue;
      uint8_t want = (g_vga.gc[kColorCompare] & (1 << p)) ? 0xFF : 0x00;
      result &= static_cast<uint8_t>(~(g_vga.latch[p] ^ want));
    }
    return result;
  }
  return g_vga.latch[g_vga.gc[kReadMap] & 3];
}

void vga_write(uint16_t offset, uint8_t value) {
  switch (g_vga.gc[kMode] & 3) {
    case 0: write_mode0(offset, value); break;
    case 1: write_mode1(offset); break;
    case 2: write_mode2(offset, value); break;
    default: write_mode3(offset, value); break;
  }
}

uint8_t vga_gc_register(int index) { return (index >= 0 && index < 9) ? g_vga.gc[index] : 0; }

uint8_t vga_plane_byte(int plane, uint16_t offset) { return g_vga.planes[plane & 3][offset]; }

uint8_t vga_pixel(int x, int y) {
  if (x < 0 || y < 0 || x >= kVgaWidth || y >= kVgaHeight) return 0;
  // Pixel (10, 2) lies in byte 2 * 80 + 1 = 161 at bit 5, as the leftmost pixel is bit 7.
  uint32_t offset = static_cast<uint32_t>(y) * 80 + static_cast<uint32_t>(x) / 8;
  int bit = 7 - (x & 7);
  uint8_t c = 0;
  for (int p = 0; p < 4; ++p) c |= static_cast<uint8_t>(((g_vga.planes[p][offset] >> bit) & 1) << p);
  return c;
}

// out must have room for 640 * 480 = 307200 bytes.
void vga_visible_indexes(uint8_t* out) {
  for (int y = 0; y < kVgaHeight; ++y) {
    for (int xb = 0; xb < 80; ++xb) {
      uint32_t offset = static_cast<uint32_t>(y) * 80 + xb;
      uint8_t b0 = g_vga.planes[0][offset], b1 = g_vga.planes[1][offset];
      uint8_t b2 = g_vga.planes[2][offset], b3 = g_vga.planes[3][offset];
      uint8_t* row = out + y * kVgaWidth + xb * 8;
      for (int i = 0; i < 8; ++i) {
        int bit = 7 - i;
        row[i] = static_cast<uint8_t>(((b0 >> bit) & 1) | (((b1 >> bit) & 1) << 1) | (((b2 >> bit) & 1) << 2) |
                                      (((b3 >> bit) & 1) << 3));
      }
    }
  }
}

uint64_t vga_change_count() { return g_vga.changes; }

uint32_t vga_palette_rgb(int index) {
  // host_read_png finds an index by exact colour, so the entries must stay distinct, and changing
  // one makes earlier screenshots using it unreadable.
  static const uint32_t kPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  return kPalette[index & 15];
}
