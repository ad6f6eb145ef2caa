// The rows of a text cell in write mode 2, the inner loop of every glyph: the
// same result as the register steps of vga.cpp one write at a time, but each
// plane's bytes of a row changed together as one word. And the latched copies
// that save and restore the screen under a window, byte after byte in one pass.
#include <algorithm>
#include <cstring>

#include "platform/vga/vga.h"
#include "platform/vga/vga_state.h"

namespace {

// The latched write of one display byte, step by step.
void step_write(uint16_t offset, uint8_t mask, uint8_t colour) {
  vga_out16(kVgaGcPort, static_cast<uint16_t>(kBitMask | (mask << 8)));
  (void)vga_read(offset);
  vga_write(offset, colour);
}

// The mask of byte i of a row (0 = left).
uint8_t byte_mask(uint32_t row_mask, int span, int i) { return static_cast<uint8_t>(row_mask >> (8 * (span - 1 - i))); }

// The writes in their order, one step each: the background of a row's bytes, then its ink.
void step_rows(uint16_t offset, int span, int rows, int pitch, uint32_t cell, const uint32_t* ink, bool opaque,
               uint8_t fg, uint8_t bg) {
  for (int row = 0; row < rows; ++row) {
    const uint16_t at = static_cast<uint16_t>(offset + row * pitch);
    if (opaque)
      for (int i = 0; i < span; ++i) step_write(static_cast<uint16_t>(at + i), byte_mask(cell, span, i), bg);
    for (int i = 0; i < span; ++i) step_write(static_cast<uint16_t>(at + i), byte_mask(ink[row], span, i), fg);
  }
}

// A row mask as a word of plane bytes in memory order: byte i of the row in
// the word's byte i.
uint32_t memory_mask(uint32_t row_mask, int span) { return __builtin_bswap32(row_mask << (32 - 8 * span)); }

}  // namespace

void vga_cell_rows(uint16_t offset, int span, int rows, int pitch, uint32_t cell, const uint32_t* ink, bool opaque,
                   uint8_t fg, uint8_t bg) {
  if (rows <= 0 || span <= 0) return;
  const uint32_t last = static_cast<uint32_t>(offset) + static_cast<uint32_t>((rows - 1) * pitch);
  // Write mode 2 with the replace function, rows that do not wrap: the word
  // path. Anything else takes the steps.
  if ((g_vga.gc[kMode] & 3) != 2 || (g_vga.gc[kRotate] & 0x18) != 0 || span > 3 || pitch < span ||
      last + 4 > kVgaPlaneBytes) {
    step_rows(offset, span, rows, pitch, cell, ink, opaque, fg, bg);
    return;
  }
  // Each write puts its colour's plane bit where its mask is set and keeps the
  // latch (what the byte held) elsewhere; the background and the ink of a byte
  // follow each other, and bytes of a row do not meet, so a plane's row is
  // (old outside the cell, background inside) with the ink over it.
  const uint32_t cell_word = opaque ? memory_mask(cell, span) : 0;
  // Per plane: the background word and whether the ink sets the plane.
  uint32_t background[4], ink_plane[4], before_ink[4] = {};
  for (int p = 0; p < 4; ++p) {
    background[p] = (bg >> p) & 1 ? cell_word : 0;
    ink_plane[p] = (fg >> p) & 1 ? ~0u : 0;
  }
  auto& planes = g_vga.planes;
  uint32_t at = offset;
  for (int row = 0; row < rows; ++row, at += static_cast<uint32_t>(pitch)) {
    const uint32_t ink_word = memory_mask(ink[row], span);
    for (int p = 0; p < 4; ++p) {
      uint32_t word;
      std::memcpy(&word, planes[p] + at, 4);
      word = (word & ~cell_word) | background[p];
      before_ink[p] = word;
      word = (word & ~ink_word) | (ink_word & ink_plane[p]);
      std::memcpy(planes[p] + at, &word, 4);
    }
  }
  // Every write to a byte of the visible page counts as a change.
  uint64_t changes = static_cast<uint64_t>(rows) * static_cast<uint64_t>(span);
  if (last + static_cast<uint32_t>(span) > kVisibleBytes) {
    changes = 0;
    at = offset;
    for (int row = 0; row < rows; ++row, at += static_cast<uint32_t>(pitch))
      changes += at >= kVisibleBytes ? 0 : std::min<uint32_t>(static_cast<uint32_t>(span), kVisibleBytes - at);
  }
  g_vga.changes += opaque ? 2 * changes : changes;
  // The last write, the ink of the last byte, read the byte as the background left it.
  for (int p = 0; p < 4; ++p) g_vga.latch[p] = static_cast<uint8_t>(before_ink[p] >> (8 * (span - 1)));
  g_vga.gc[kBitMask] = byte_mask(ink[rows - 1], span, span - 1);
  g_vga.gc_index = kBitMask;
}

void vga_copy_bytes(uint16_t from, uint16_t to, uint32_t count) {
  if ((g_vga.gc[kMode] & 3) != 1) {
    for (uint32_t i = 0; i < count; ++i) {
      (void)vga_read(static_cast<uint16_t>(from + i));
      vga_write(static_cast<uint16_t>(to + i), 0);
    }
    return;
  }
  auto& planes = g_vga.planes;
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t source = static_cast<uint16_t>(from + i), target = static_cast<uint16_t>(to + i);
    for (int p = 0; p < 4; ++p) planes[p][target] = g_vga.latch[p] = planes[p][source];
    if (target < kVisibleBytes) ++g_vga.changes;
  }
}

void vga_fill_bytes(uint16_t offset, uint32_t count, uint8_t value) {
  const bool plain_fill = (g_vga.gc[kMode] & 3) == 0 && (g_vga.gc[kRotate] & 0x18) == 0 &&
                          (g_vga.gc[kEnableSetReset] & 0x0F) == 0x0F && g_vga.gc[kBitMask] == 0xFF;
  if (!plain_fill || count == 0 || count > kVgaPlaneBytes) {
    for (uint32_t i = 0; i < count; ++i) {
      (void)vga_read(static_cast<uint16_t>(offset + i));
      vga_write(static_cast<uint16_t>(offset + i), value);
    }
    return;
  }
  // The last read leaves its byte's old value in the latches.
  const uint16_t last = static_cast<uint16_t>(offset + count - 1);
  for (int p = 0; p < 4; ++p) g_vga.latch[p] = g_vga.planes[p][last];
  // In pieces that do not wrap.
  uint32_t at = offset, left = count;
  while (left > 0) {
    const uint32_t piece = std::min<uint32_t>(left, kVgaPlaneBytes - at);
    for (int p = 0; p < 4; ++p) std::memset(g_vga.planes[p] + at, (g_vga.gc[kSetReset] >> p) & 1 ? 0xFF : 0x00, piece);
    if (at < kVisibleBytes) g_vga.changes += std::min<uint32_t>(piece, kVisibleBytes - at);
    left -= piece;
    at = (at + piece) % kVgaPlaneBytes;
  }
}
