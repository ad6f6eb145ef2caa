// The text cursor through the video service: a position on the grid of 8-pixel
// columns and 18-pixel rows and a shape byte (0 hidden, 0x10 one column, 0x20 two).
#pragma once
#include <cstdint>

void cursor_set_shape(uint8_t start);
void cursor_move(uint8_t row, uint8_t column);
void cursor_place(uint8_t row, uint8_t column, uint8_t start);
uint16_t cursor_get_position();  // row * 256 + column
uint8_t cursor_get_shape();
