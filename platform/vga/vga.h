// Emulated VGA adapter in the planar 16-colour mode: four planes of 64 KB
// behind segment A000, four latches and the graphics controller reached
// through ports 0x3CE/0x3CF. The planes are the only copy of the screen.
#pragma once
#include <cstdint>

constexpr uint16_t kVgaGcPort = 0x3CE;
constexpr int kVgaWidth = 640;
constexpr int kVgaHeight = 480;
constexpr uint32_t kVgaPlaneBytes = 65536;

// A mode set: display memory cleared, controller registers at their defaults.
void vga_reset();
// 16-bit OUT: low byte to the index port, high byte to the data port.
void vga_out16(uint16_t port, uint16_t value);
// 8-bit OUT to the index or the data port.
void vga_out8(uint16_t port, uint8_t value);
// CPU read of A000:offset: loads the latches, returns the plane of read map select
// (or the colour-compare result in read mode 1).
uint8_t vga_read(uint16_t offset);
// CPU write of A000:offset through the current write mode.
void vga_write(uint16_t offset, uint8_t value);
// Current value of a graphics controller register (0..8).
uint8_t vga_gc_register(int index);
// Direct look at a plane byte (for presenting, tests), no latch side effects.
uint8_t vga_plane_byte(int plane, uint16_t offset);
// Palette index of a visible pixel.
uint8_t vga_pixel(int x, int y);
// The visible page as 640 x 480 palette indexes, row by row.
void vga_visible_indexes(uint8_t* out);
// Counts visible-page writes, so presenters can skip unchanged frames cheaply.
uint64_t vga_change_count();
// Default EGA/VGA palette entry as 0xRRGGBB.
uint32_t vga_palette_rgb(int index);

// The rows of a text cell as the glyph primitives write them in write mode 2,
// row after row (pitch bytes apart), each of its span display bytes (1 to 3)
// left to right: when opaque, first the background colour through the cell
// mask, then the foreground through the ink mask; each write as an OUT of the
// bit mask, a read that loads the latches and a write. Masks give the span
// bytes of a row from the top byte of span * 8 bits down (cell and ink[row]).
// The adapter is left exactly as those steps one by one leave it (planes,
// latches, registers, the change count), whatever the mode and function.
void vga_cell_rows(uint16_t offset, int span, int rows, int pitch, uint32_t cell, const uint32_t* ink, bool opaque,
                   uint8_t fg, uint8_t bg);
// count bytes moved as a latched copy moves them, byte i a read at from + i
// (loading the latches) and a write at to + i (offsets wrap at 16 bits). In
// write mode 1, where that write stores the latches, the bytes move in one
// pass; the adapter is left as those reads and writes one by one leave it, in
// any mode.
void vga_copy_bytes(uint16_t from, uint16_t to, uint32_t count);
// count bytes from offset on (wrapping at 16 bits), each read (loading the
// latches) and then written with value under the registers as they stand,
// as a line's whole bytes are drawn. In write mode 0 with every plane taken
// from set/reset, the replace function and the full bit mask, each plane's
// bytes are filled in one pass; the adapter is left as the reads and writes
// one by one leave it, in any mode.
void vga_fill_bytes(uint16_t offset, uint32_t count, uint8_t value);
