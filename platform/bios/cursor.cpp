/*
 * Stores the text cursor's row, column and shape start for others to read back; the shape's end
 * byte is dropped.
 */
#include "platform/bios/cursor.h"

namespace {
uint8_t g_row = 0, g_column = 0, g_start = 0;
}

void bios_cursor_set_shape(uint8_t start, uint8_t /*end*/) { g_start = start; }
void bios_cursor_move(uint8_t row, uint8_t column) {
  g_row = row;
  g_column = column;
}
uint8_t bios_cursor_row() { return g_row; }
uint8_t bios_cursor_column() { return g_column; }
uint8_t bios_cursor_shape() { return g_start; }
