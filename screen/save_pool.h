// The window save pool: a doubly linked list of blocks in the display memory
// after the visible page (bytes 0x9610..0xFFFF of every plane). Header words are
// written as ordinary bytes, so they read the same in all four planes.
#pragma once
#include <cstdint>

constexpr uint16_t kPoolMarkerOffset = 0x9600;
constexpr uint16_t kPoolMarker = 0x4B4F;
constexpr uint16_t kPoolFirstBlock = 0x9610;
constexpr uint16_t kPoolHeaderBytes = 12;
constexpr uint16_t kPoolInitialSize = 27108;

// Offset of the data of a new block of n bytes, or 0 when no block fits.
uint16_t pool_alloc(uint16_t n);
void pool_free(uint16_t data);

// For tests and diagnostics: walks the block list.
struct PoolBlockInfo {
  uint16_t header;
  uint16_t size;
  bool in_use;
};
// Fills up to max entries, returns the number of blocks.
int pool_blocks(PoolBlockInfo* out, int max);
