// The video service's text cursor: a position on the text grid and a shape
// start byte. It is never drawn into display memory; the host overlays it.
#pragma once
#include <cstdint>

void bios_cursor_set_shape(uint8_t start, uint8_t end);
void bios_cursor_move(uint8_t row, uint8_t column);
uint8_t bios_cursor_row();
uint8_t bios_cursor_column();
uint8_t bios_cursor_shape();
