/*
 * Hands out blocks of off-screen display memory by first fit. pool_alloc walks the list from the
 * first block, splits a free block that is large enough and returns the offset just past its
 * header; pool_free steps back to that header and joins the block with free neighbours. The whole
 * state lives in display memory and is reached through the peek and poke helpers, so these calls
 * need a VGA write mode that stores the byte given, not the latches.
 */
#include "screen/save_pool.h"

#include "platform/vga/vga.h"

namespace {

// Block links are far pointers A000:offset, as 32-bit values; 0 is null.
constexpr uint32_t kSegment = 0xA0000000u;

uint8_t peek(uint16_t offset) { return vga_read(offset); }
void poke(uint16_t offset, uint8_t v) {
  (void)vga_read(offset);
  vga_write(offset, v);
}

uint16_t peek16(uint16_t offset) {
  return static_cast<uint16_t>(peek(offset) | (peek(static_cast<uint16_t>(offset + 1)) << 8));
}
void poke16(uint16_t offset, uint16_t v) {
  poke(offset, static_cast<uint8_t>(v));
  poke(static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(v >> 8));
}
uint32_t peek32(uint16_t offset) {
  return peek16(offset) | (static_cast<uint32_t>(peek16(static_cast<uint16_t>(offset + 2))) << 16);
}
void poke32(uint16_t offset, uint32_t v) {
  poke16(offset, static_cast<uint16_t>(v));
  poke16(static_cast<uint16_t>(offset + 2), static_cast<uint16_t>(v >> 16));
}

// Header layout: prev (4), next (4), size (2), in_use (2).
uint16_t prev_of(uint16_t h) { return static_cast<uint16_t>(peek32(h)); }
uint16_t next_of(uint16_t h) { return static_cast<uint16_t>(peek32(static_cast<uint16_t>(h + 4))); }
uint16_t size_of(uint16_t h) { return peek16(static_cast<uint16_t>(h + 8)); }
bool used(uint16_t h) { return peek16(static_cast<uint16_t>(h + 10)) != 0; }
// Offset 0 ends the list, so it stays a null link instead of becoming A000:0000.
uint32_t far_ptr(uint16_t h) { return h ? (kSegment | h) : 0; }
void set_prev(uint16_t h, uint16_t p) { poke32(h, far_ptr(p)); }
void set_next(uint16_t h, uint16_t n) { poke32(static_cast<uint16_t>(h + 4), far_ptr(n)); }
void set_size(uint16_t h, uint16_t s) { poke16(static_cast<uint16_t>(h + 8), s); }
void set_used(uint16_t h, bool u) { poke16(static_cast<uint16_t>(h + 10), u ? 1 : 0); }

// Unless the marker is already there, lays out one free block up to the end of the segment: 0x9610
// + 12 + 27108 = 0x10000. The marker is written last, once the list is complete.
void ensure_pool() {
  if (peek16(kPoolMarkerOffset) == kPoolMarker) return;
  set_prev(kPoolFirstBlock, 0);
  set_next(kPoolFirstBlock, 0);
  set_size(kPoolFirstBlock, kPoolInitialSize);
  set_used(kPoolFirstBlock, false);
  poke16(kPoolMarkerOffset, kPoolMarker);
}

// Block b absorbs its successor n.
void absorb_next(uint16_t b, uint16_t n) {
  uint16_t after = next_of(n);
  // The header of n turns into data as well: blocks of 100 and 50 bytes join to 162.
  set_size(b, static_cast<uint16_t>(size_of(b) + size_of(n) + kPoolHeaderBytes));
  set_next(b, after);
  if (after) set_prev(after, b);
}

}  // namespace

uint16_t pool_alloc(uint16_t n) {
  ensure_pool();
  for (uint16_t h = kPoolFirstBlock; h; h = next_of(h)) {
    if (used(h) || size_of(h) < n) continue;
    uint16_t size = size_of(h);
    // A remainder too small for a header stays with this block, which is then larger than asked.
    // Otherwise 100 bytes taken from 27108 leave a free block of 27108 - 100 - 12 = 26996.
    if (size - n >= kPoolHeaderBytes) {
      uint16_t split = static_cast<uint16_t>(h + kPoolHeaderBytes + n);
      uint16_t old_next = next_of(h);
      set_prev(split, h);
      set_next(split, old_next);
      set_size(split, static_cast<uint16_t>(size - n - kPoolHeaderBytes));
      set_used(split, false);
      if (old_next) set_prev(old_next, split);
      set_next(h, split);
      set_size(h, n);
    }
    set_used(h, true);
    return static_cast<uint16_t>(h + kPoolHeaderBytes);
  }
  return 0;
}

void pool_free(uint16_t data) {
  // This also drops the 0 that a failed pool_alloc returns.
  if (data < kPoolFirstBlock + kPoolHeaderBytes) return;
  uint16_t h = static_cast<uint16_t>(data - kPoolHeaderBytes);
  set_used(h, false);
  uint16_t n = next_of(h);
  // The successor is joined first, while h is still a block of its own; p then takes in both, so
  // three free neighbours end as one.
  if (n && !used(n)) absorb_next(h, n);
  uint16_t p = prev_of(h);
  if (p && !used(p)) absorb_next(p, h);
}

int pool_blocks(PoolBlockInfo* out, int max) {
  ensure_pool();
  int count = 0;
  // The limit ends the walk even if damaged links form a ring. Blocks beyond max are still
  // counted, so the result can exceed the entries filled.
  for (uint16_t h = kPoolFirstBlock; h && count < 1000; h = next_of(h)) {
    if (count < max) out[count] = PoolBlockInfo{h, size_of(h), used(h)};
    ++count;
  }
  return count;
}
