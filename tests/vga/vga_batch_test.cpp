// The rows of a text cell written together against the same writes taken
// register step by register step: random screens, registers and cells, the
// whole adapter compared afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "platform/vga/vga.h"
#include "platform/vga/vga_state.h"

namespace {

void step_write(uint16_t offset, uint8_t mask, uint8_t colour) {
  vga_out16(kVgaGcPort, static_cast<uint16_t>(8 | (mask << 8)));
  (void)vga_read(offset);
  vga_write(offset, colour);
}

uint8_t byte_of(uint32_t row_mask, int span, int i) { return static_cast<uint8_t>(row_mask >> (8 * (span - 1 - i))); }

struct Cell {
  uint16_t offset;
  int span, rows, pitch;
  uint32_t mask;
  uint32_t ink[16];
  bool opaque;
  uint8_t fg, bg;
};

// Row by row: the background through the cell mask over the row's bytes, then the ink.
void one_by_one(const Cell& c) {
  for (int row = 0; row < c.rows; ++row) {
    const uint16_t at = static_cast<uint16_t>(c.offset + row * c.pitch);
    if (c.opaque)
      for (int i = 0; i < c.span; ++i) step_write(static_cast<uint16_t>(at + i), byte_of(c.mask, c.span, i), c.bg);
    for (int i = 0; i < c.span; ++i) step_write(static_cast<uint16_t>(at + i), byte_of(c.ink[row], c.span, i), c.fg);
  }
}

void expect_same(const VgaAdapter& want, int round) {
  ASSERT_EQ(0, std::memcmp(want.planes, g_vga.planes, sizeof g_vga.planes)) << "round " << round;
  ASSERT_EQ(0, std::memcmp(want.latch, g_vga.latch, sizeof g_vga.latch)) << "round " << round;
  ASSERT_EQ(0, std::memcmp(want.gc, g_vga.gc, sizeof g_vga.gc)) << "round " << round;
  ASSERT_EQ(want.gc_index, g_vga.gc_index) << "round " << round;
  ASSERT_EQ(want.changes, g_vga.changes) << "round " << round;
}

// Every plane byte and register drawn at random.
void randomise_planes_and_registers(std::mt19937& random) {
  for (auto& plane : g_vga.planes)
    for (uint8_t& b : plane) b = static_cast<uint8_t>(random());
  for (uint8_t& g : g_vga.gc) g = static_cast<uint8_t>(random());
}

// Runs steps and then, from the same adapter, batch: both must leave it alike.
template <class Steps, class Batch>
void expect_batch_as_steps(Steps steps, Batch batch, int round) {
  static VgaAdapter before, stepped;
  before = g_vga;
  steps();
  stepped = g_vga;
  g_vga = before;
  batch();
  expect_same(stepped, round);
}

TEST(VgaCellRowsTest, LeavesTheAdapterAsTheStepsDo) {
  std::mt19937 random(1234);
  for (int round = 0; round < 400; ++round) {
    vga_reset();
    Cell c{};
    // Cells across the end of the visible page and at the end of the planes too.
    const unsigned where = round % 4;
    c.span = 1 + static_cast<int>(random() % 3);
    c.rows = 1 + static_cast<int>(random() % 16);
    c.pitch = where == 3 ? c.span + static_cast<int>(random() % 3) : 80;
    const uint32_t reach = static_cast<uint32_t>((c.rows - 1) * c.pitch + c.span);
    c.offset = static_cast<uint16_t>(where == 0   ? kVisibleBytes - random() % reach
                                     : where == 1 ? kVgaPlaneBytes - reach - random() % 4
                                                  : random() % (kVgaPlaneBytes - reach));
    const uint32_t span_bits = (1u << (8 * c.span)) - 1;
    c.mask = random() % 3 == 0 ? span_bits : static_cast<uint32_t>(random()) & span_bits;
    for (uint32_t& row : c.ink) row = random() % 4 == 0 ? 0 : static_cast<uint32_t>(random()) & span_bits;
    c.opaque = random() % 3 != 0;
    c.fg = static_cast<uint8_t>(random());
    c.bg = static_cast<uint8_t>(random());
    for (int p = 0; p < 4; ++p)
      for (uint32_t i = 0; i < reach + 8 && c.offset + i < kVgaPlaneBytes; ++i)
        g_vga.planes[p][c.offset + i] = static_cast<uint8_t>(random());
    for (uint8_t& g : g_vga.gc) g = static_cast<uint8_t>(random());
    // Mostly write mode 2 with the replace function, as the glyphs write.
    if (round % 5 != 4) {
      g_vga.gc[kMode] = static_cast<uint8_t>(2 | (random() & 8));
      g_vga.gc[kRotate] = static_cast<uint8_t>(random() & 7);
    }
    g_vga.gc_index = static_cast<uint8_t>(random() % 9);
    for (uint8_t& l : g_vga.latch) l = static_cast<uint8_t>(random());
    expect_batch_as_steps(
        [&] { one_by_one(c); },
        [&] { vga_cell_rows(c.offset, c.span, c.rows, c.pitch, c.mask, c.ink, c.opaque, c.fg, c.bg); }, round);
  }
}

// Copies as the window save and restore take them, against the read and
// write of each byte: overlapping, wrapping past the end of the planes and
// across the end of the visible page, mostly in write mode 1.
TEST(VgaCopyBytesTest, LeavesTheAdapterAsTheStepsDo) {
  std::mt19937 random(4321);
  for (int round = 0; round < 400; ++round) {
    vga_reset();
    randomise_planes_and_registers(random);
    if (round % 5 != 4) g_vga.gc[kMode] = static_cast<uint8_t>(1 | (random() & 8));
    for (uint8_t& l : g_vga.latch) l = static_cast<uint8_t>(random());
    const uint32_t count = random() % 90;
    const unsigned where = round % 4;
    const uint16_t from = static_cast<uint16_t>(where == 0 ? kVgaPlaneBytes - random() % 40 : random());
    const uint16_t to = static_cast<uint16_t>(where == 1   ? kVisibleBytes - random() % 40
                                              : where == 2 ? from + random() % 8 - 4
                                                           : random());
    expect_batch_as_steps(
        [&] {
          for (uint32_t i = 0; i < count; ++i) {
            (void)vga_read(static_cast<uint16_t>(from + i));
            vga_write(static_cast<uint16_t>(to + i), 0);
          }
        },
        [&] { vga_copy_bytes(from, to, count); }, round);
  }
}

// Whole bytes of a line against the read and write of each, mostly with the
// registers as a line draws them (write mode 0, every plane from set/reset,
// the full bit mask), wrapping past the end of the planes and across the end
// of the visible page.
TEST(VgaFillBytesTest, LeavesTheAdapterAsTheStepsDo) {
  std::mt19937 random(2468);
  for (int round = 0; round < 400; ++round) {
    vga_reset();
    randomise_planes_and_registers(random);
    if (round % 5 != 4) {
      g_vga.gc[kMode] = static_cast<uint8_t>(random() & 8);
      g_vga.gc[kRotate] = static_cast<uint8_t>(random() & 7);
      g_vga.gc[kEnableSetReset] = 0x0F;
      g_vga.gc[kBitMask] = 0xFF;
    }
    for (uint8_t& l : g_vga.latch) l = static_cast<uint8_t>(random());
    const uint32_t count = random() % 90;
    const unsigned where = round % 3;
    const uint16_t offset = static_cast<uint16_t>(where == 0   ? kVgaPlaneBytes - random() % 40
                                                  : where == 1 ? kVisibleBytes - random() % 40
                                                               : random());
    const uint8_t value = static_cast<uint8_t>(random());
    expect_batch_as_steps(
        [&] {
          for (uint32_t i = 0; i < count; ++i) {
            (void)vga_read(static_cast<uint16_t>(offset + i));
            vga_write(static_cast<uint16_t>(offset + i), value);
          }
        },
        [&] { vga_fill_bytes(offset, count, value); }, round);
  }
}

}  // namespace
