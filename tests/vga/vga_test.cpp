// The emulated adapter at register level, as the classic VGA texts exercise it.
#include <gtest/gtest.h>

#include "platform/vga/vga.h"

namespace {

// The index goes in the low byte and the data in the high byte, so one 16-bit port write both
// selects and loads a register: gc(8, 0xC3) sends 0xC308.
void gc(uint8_t index, uint8_t data) { vga_out16(kVgaGcPort, static_cast<uint16_t>(index | (data << 8))); }

// Puts the given byte into each plane: write mode 2, one pixel column at a time.
void fill_planes(uint16_t offset, const uint8_t bytes[4]) {
  // In write mode 2 the low four bits of the CPU byte are a colour, one bit per plane, so a single
  // write can give each plane a different value.
  gc(5, 2);
  for (int bit = 0; bit < 8; ++bit) {
    uint8_t colour = 0;
    // Bit p of the colour is plane p's bit in this column. For {0x0F, 0xF0, 0x00, 0xFF} column 0
    // gives 0x0A, that is planes 1 and 3.
    for (int p = 0; p < 4; ++p) colour |= static_cast<uint8_t>(((bytes[p] >> (7 - bit)) & 1) << p);
    gc(8, static_cast<uint8_t>(0x80 >> bit));
    (void)vga_read(offset);
    // The read just before has latched the columns built so far. Without it the seven masked-out
    // bits would come from stale latches and the earlier columns would be lost.
    vga_write(offset, colour);
  }
  // Mode and mask go back to plain writing. The function select is not touched here, so it must
  // already be at replace when this helper is called.
  gc(5, 0);
  gc(8, 0xFF);
}

class VgaTest : public ::testing::Test {
 protected:
  void SetUp() override { vga_reset(); }
};

TEST_F(VgaTest, ModeSetClearsMemoryAndDefaultsRegisters) {
  EXPECT_EQ(0, vga_plane_byte(2, 100));
  EXPECT_EQ(0xFF, vga_gc_register(8));
  EXPECT_EQ(0, vga_gc_register(5));
}

TEST_F(VgaTest, WriteMode0PlainDataGoesToAllPlanesThroughBitMask) {
  const uint8_t start[4] = {0x0F, 0xF0, 0x00, 0xFF};
  fill_planes(10, start);
  gc(8, 0xC3);
  (void)vga_read(10);
  vga_write(10, 0xAA);
  // Mask 0xC3 takes bits 7, 6, 1 and 0 from the data and the rest from the latch: plane 0 becomes
  // 0x82 | 0x0C = 0x8E.
  const uint8_t want[4] = {static_cast<uint8_t>((0xAA & 0xC3) | (0x0F & ~0xC3)),
                           static_cast<uint8_t>((0xAA & 0xC3) | (0xF0 & ~0xC3)), static_cast<uint8_t>(0xAA & 0xC3),
                           static_cast<uint8_t>((0xAA & 0xC3) | (0xFF & ~0xC3))};
  for (int p = 0; p < 4; ++p) EXPECT_EQ(want[p], vga_plane_byte(p, 10)) << "plane " << p;
}

TEST_F(VgaTest, WriteMode0SetResetReplacesDataInEnabledPlanes) {
  gc(0, 0x05);  // colour 5: planes 0 and 2
  gc(1, 0x0F);
  (void)vga_read(20);
  vga_write(20, 0x00);  // the CPU byte does not matter
  EXPECT_EQ(0xFF, vga_plane_byte(0, 20));
  EXPECT_EQ(0x00, vga_plane_byte(1, 20));
  EXPECT_EQ(0xFF, vga_plane_byte(2, 20));
  EXPECT_EQ(0x00, vga_plane_byte(3, 20));
  // Only plane 0 enabled: the others take the rotated CPU byte.
  gc(1, 0x01);
  // With set/reset at 0, plane 0 must end as 0x00 rather than 0x3C, which tells an enabled plane
  // from one fed by the CPU.
  gc(0, 0x00);
  (void)vga_read(21);
  vga_write(21, 0x3C);
  EXPECT_EQ(0x00, vga_plane_byte(0, 21));
  EXPECT_EQ(0x3C, vga_plane_byte(1, 21));
}

struct FunctionCase {
  uint8_t function;
  uint8_t latch;
  uint8_t data;
  uint8_t expect;
};

class VgaFunctionTest : public ::testing::TestWithParam<FunctionCase> {};

TEST_P(VgaFunctionTest, FunctionSelectCombinesWithLatch) {
  // This fixture has no SetUp of its own, so each case resets the adapter itself.
  vga_reset();
  const FunctionCase& c = GetParam();
  const uint8_t start[4] = {c.latch, c.latch, c.latch, c.latch};
  fill_planes(5, start);
  // The function sits in bits 3 and 4, above the rotate count in bits 0 to 2, so xor is written as
  // 0x18 with no rotation.
  gc(3, static_cast<uint8_t>(c.function << 3));
  (void)vga_read(5);
  vga_write(5, c.data);
  gc(3, 0);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(c.expect, vga_plane_byte(p, 5));
}

// 0xF0 and 0x3C hold all four pairings of latch bit and data bit, so the four functions give four
// different results.
INSTANTIATE_TEST_SUITE_P(Functions, VgaFunctionTest,
                         ::testing::Values(FunctionCase{0, 0xF0, 0x3C, 0x3C}, FunctionCase{1, 0xF0, 0x3C, 0x30},
                                           FunctionCase{2, 0xF0, 0x3C, 0xFC}, FunctionCase{3, 0xF0, 0x3C, 0xCC}));

TEST_F(VgaTest, RotateCountRotatesCpuData) {
  gc(3, 0x02);  // rotate right by 2, replace
  (void)vga_read(7);
  // 0x81 has bits 7 and 0 set. Rotated by 2 they land in bits 5 and 6, giving 0x60; a plain shift
  // would lose the low bit and give 0x20.
  vga_write(7, 0x81);
  EXPECT_EQ(0x60, vga_plane_byte(0, 7));
}

TEST_F(VgaTest, WriteMode1CopiesLatchesOfAllPlanes) {
  const uint8_t src[4] = {0x11, 0x22, 0x44, 0x88};
  fill_planes(100, src);
  // Mode 1 is set only after fill_planes, which ends by selecting mode 0.
  gc(5, 1);
  (void)vga_read(100);
  // The CPU byte is ignored in this mode: one read and one write move four bytes.
  vga_write(50000, 0x00);
  gc(5, 0);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(src[p], vga_plane_byte(p, 50000));
}

TEST_F(VgaTest, WriteMode2WritesColourThroughBitMask) {
  gc(5, 2);
  gc(8, 0x81);
  (void)vga_read(3);
  vga_write(3, 0x0E);
  EXPECT_EQ(0x00, vga_plane_byte(0, 3));
  EXPECT_EQ(0x81, vga_plane_byte(1, 3));
  EXPECT_EQ(0x81, vga_plane_byte(2, 3));
  EXPECT_EQ(0x81, vga_plane_byte(3, 3));
  // Byte 3 holds pixels 24 to 31 of the top row, bit 7 leftmost. Mask 0x81 therefore colours only
  // x = 24 and x = 31.
  EXPECT_EQ(14, vga_pixel(24, 0));
  EXPECT_EQ(0, vga_pixel(25, 0));
  EXPECT_EQ(14, vga_pixel(31, 0));
}

TEST_F(VgaTest, WriteMode2CombinesEachPlaneWithItsOwnLatchUnderTheMask) {
  // Colour 5 gives 0xFF to planes 0 and 2, 0x00 to planes 1 and 3; mask 0x3C.
  const uint8_t start[4] = {0xF0, 0x0F, 0xCC, 0x33};
  // Plane 0 under xor: 0xFF ^ 0xF0 = 0x0F, of which the mask keeps 0x0C; the latch adds 0xC0
  // outside the mask, giving 0xCC.
  const uint8_t expect[4][4] = {{0xFC, 0x03, 0xFC, 0x03},   // replace
                                {0xF0, 0x03, 0xCC, 0x03},   // and
                                {0xFC, 0x0F, 0xFC, 0x33},   // or
                                {0xCC, 0x0F, 0xF0, 0x33}};  // xor
  for (uint8_t function = 0; function < 4; ++function) {
    // The function select left by the previous round would otherwise distort the writes of
    // fill_planes.
    vga_reset();
    fill_planes(9, start);
    gc(5, 2);
    gc(3, static_cast<uint8_t>(function << 3));
    gc(8, 0x3C);
    (void)vga_read(9);
    vga_write(9, 0x05);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(expect[function][p], vga_plane_byte(p, 9)) << int(function) << " " << p;
  }
}

TEST_F(VgaTest, ReadMapSelectChoosesPlane) {
  const uint8_t src[4] = {0x01, 0x02, 0x03, 0x04};
  fill_planes(9, src);
  for (int p = 0; p < 4; ++p) {
    gc(4, static_cast<uint8_t>(p));
    EXPECT_EQ(src[p], vga_read(9));
  }
}

TEST_F(VgaTest, WithoutPriorReadTheStaleLatchesLeakIntoMaskedBits) {
  // The reason every primitive reads before it writes.
  const uint8_t a[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  // The last read inside fill_planes comes before its last write, so the latches are left at 0xFE.
  // The extra read below brings them to 0xFF.
  fill_planes(0, a);
  (void)vga_read(0);  // latches now all 0xFF
  gc(8, 0x0F);
  vga_write(1, 0x00);  // byte 1 was 0, but the masked-out bits come from the latches
  EXPECT_EQ(0xF0, vga_plane_byte(0, 1));
}

}  // namespace
