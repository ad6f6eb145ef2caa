// Inner state of the emulated adapter, shared by its register-by-register
// steps (vga.cpp) and its batch of latched writes (vga_batch.cpp). Not for
// callers of the adapter.
#pragma once
#include <cstdint>

#include "platform/vga/vga.h"

struct VgaAdapter {
  uint8_t planes[4][kVgaPlaneBytes];
  uint8_t latch[4];
  uint8_t gc[9];
  uint8_t gc_index;
  uint64_t changes;
};

extern VgaAdapter g_vga;

constexpr uint32_t kVisibleBytes = 38400;

enum GcReg {
  kSetReset = 0,
  kEnableSetReset = 1,
  kColorCompare = 2,
  kRotate = 3,
  kReadMap = 4,
  kMode = 5,
  kMisc = 6,
  kColorDontCare = 7,
  kBitMask = 8
};
