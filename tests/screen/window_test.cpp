/*
 * Checks windows through two visible effects: the pixels on the screen and the blocks of the save
 * pool. Opening a window that saves its background takes a pool block for the covered area, and
 * closing it puts the pixels back and frees the block. Tests therefore compare the screen before
 * and after, then look for one free block of the initial size.
 */
#include <gtest/gtest.h>

#include "platform/vga/vga.h"
#include "screen/draw.h"
#include "screen/save_pool.h"
#include "screen/window.h"
#include "tests/support/fixture.h"
#include "tests/support/screen_text.h"

namespace {

using WindowTest = ScreenTest;

int free_blocks(uint32_t* largest) {
  PoolBlockInfo blocks[64];
  int n = pool_blocks(blocks, 64);
  int free_count = 0;
  *largest = 0;
  // The second bound keeps the reads inside the array should the pool report more than 64 blocks.
  for (int i = 0; i < n && i < 64; ++i) {
    if (blocks[i].in_use) continue;
    ++free_count;
    if (blocks[i].size > *largest) *largest = blocks[i].size;
  }
  return free_count;
}

TEST_F(WindowTest, ShadowedPullDownNeedsItsSaveSize) {
  Window w = window_make(0, 46, 128, 196, 7, 0x83);
  // One byte per 8 pixels of width, shadow included: (128 + 8) / 8 = 17 bytes by 196 + 16 = 212
  // rows gives 3604.
  EXPECT_EQ(3604u, window_save_size(&w));
  ASSERT_EQ(0, window_open(&w));
  PoolBlockInfo blocks[4];
  ASSERT_EQ(2, pool_blocks(blocks, 4));
  EXPECT_EQ(3604, blocks[0].size);
  EXPECT_TRUE(blocks[0].in_use);
  // Splitting the pool costs one more header, so the free rest is smaller by that as well as by
  // the saved area.
  EXPECT_EQ(kPoolInitialSize - 3604 - kPoolHeaderBytes, blocks[1].size);
  window_close(&w);
}

TEST_F(WindowTest, CloseInReverseOrderRestoresScreenAndPool) {
  draw_text_opaque(40, 60, "库存管理", 0, 7);
  const std::vector<uint8_t> before = visible_screen();
  Window a = window_make(20, 40, 200, 100, 3, 0x83);
  Window b = window_make(60, 70, 150, 120, 12, 0x81);
  ASSERT_EQ(0, window_open(&a));
  ASSERT_EQ(0, window_open(&b));
  // The second window overlaps the first, so its saved area holds pixels of the first and has to
  // go back before the first one closes.
  window_close(&b);
  window_close(&a);
  EXPECT_EQ(before, visible_screen());
  uint32_t largest = 0;
  EXPECT_EQ(1, free_blocks(&largest));
  EXPECT_EQ(kPoolInitialSize, largest);
}

TEST_F(WindowTest, PoolExhaustionRefusesAndDrawsNothing) {
  // A full-screen shadowed window needs 81 x 496 bytes, more than the pool holds.
  Window big = window_make(0, 0, 640, 480, 4, 0x83);
  EXPECT_EQ(81u * 496u, window_save_size(&big));
  EXPECT_EQ(-1, window_open(&big));
  EXPECT_EQ(0, big.open);
  EXPECT_EQ(0, count_pixels(0, 0, 640, 480, 4));
  window_text(&big, 0, 0, "A", 15);
  EXPECT_EQ(0, count_pixels(0, 0, 640, 480, 15));
  window_close(&big);  // closing a closed window does nothing
  // Fill the pool with windows until it refuses, then give everything back.
  std::vector<Window> opened;
  for (int i = 0; i < 20; ++i) {
    // Each needs 31 x 216 = 6696 bytes, so six would take 40176, the amount already refused above;
    // at most five can open.
    Window w = window_make(static_cast<int16_t>(8 * i), 40, 240, 200, 2, 0x83);
    if (window_open(&w) != 0) break;
    opened.push_back(w);
  }
  EXPECT_LT(opened.size(), 20u);
  EXPECT_GT(opened.size(), 1u);
  for (auto it = opened.rbegin(); it != opened.rend(); ++it) window_close(&*it);
  uint32_t largest = 0;
  EXPECT_EQ(1, free_blocks(&largest));
  EXPECT_EQ(kPoolInitialSize, largest);
}

TEST_F(WindowTest, OpeningAnOpenWindowRedrawsNothing) {
  Window w = window_make(100, 100, 120, 60, 3, 0x81);
  ASSERT_EQ(0, window_open(&w));
  window_text(&w, 0, 0, "AB", 15);
  EXPECT_EQ(0, window_open(&w));
  // Text starts 8 pixels inside the window's corner; a second drawing would have filled over it.
  EXPECT_EQ("AB", screen_text(108, 108, 2, 15));
  window_close(&w);
}

TEST_F(WindowTest, NoSaveWindowClosesToARaisedPanel) {
  fill_rect(0, 0, 200, 100, 4);
  Window bar = window_make(10, 10, 100, 40, 1, 0x08);
  ASSERT_EQ(0, window_open(&bar));
  EXPECT_EQ(1, vga_pixel(50, 30));  // plain frame: filled with its colour
  // Nothing was saved, so the red ground does not return inside the window's area.
  window_close(&bar);
  EXPECT_EQ(7, vga_pixel(50, 30));
  EXPECT_EQ(15, vga_pixel(17, 13));  // top edge of a raised frame: white where x + y is even
  EXPECT_EQ(7, vga_pixel(18, 13));
  EXPECT_EQ(4, vga_pixel(5, 5));
}

TEST_F(WindowTest, FramesAndShadow) {
  fill_rect(0, 0, 640, 480, 1);
  Window w = window_make(100, 100, 100, 60, 3, 0x83);
  ASSERT_EQ(0, window_open(&w));
  // Ridge: innermost top line (k = 0) black and colour, outermost (k = 3) white and colour.
  EXPECT_EQ(3, vga_pixel(110, 103));
  EXPECT_EQ(0, vga_pixel(111, 103));
  EXPECT_EQ(15, vga_pixel(110, 100));
  EXPECT_EQ(3, vga_pixel(111, 100));
  EXPECT_EQ(3, vga_pixel(150, 130));
  // The shadow: 8 pixels right from y + 16, 16 pixels below from x + 8.
  EXPECT_EQ(8 * (60 - 16), count_pixels(200, 116, 8, 44, 0));
  EXPECT_EQ(100 * 16, count_pixels(108, 160, 100, 16, 0));
  EXPECT_EQ(0, count_pixels(200, 100, 8, 16, 0));
  window_close(&w);
}

TEST_F(WindowTest, AreaPastTheRightEdgeSavesOnlyTheVisiblePart) {
  draw_text_opaque(600, 300, "ABCDE", 0, 7);
  const std::vector<uint8_t> before = visible_screen();
  // The window would reach x = 720, 80 pixels past the edge, and covers the text drawn at x = 600.
  Window w = window_make(560, 300, 160, 100, 12, 0x83);
  ASSERT_EQ(0, window_open(&w));
  window_close(&w);
  EXPECT_EQ(before, visible_screen());
}

}  // namespace
