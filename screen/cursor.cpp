/*
 * Passes the text cursor calls on to the BIOS layer.
 */
#include "screen/cursor.h"

#include "platform/bios/cursor.h"

void cursor_set_shape(uint8_t start) { bios_cursor_set_shape(start, 0); }
void cursor_move(uint8_t row, uint8_t column) { bios_cursor_move(row, column); }
void cursor_place(uint8_t row, uint8_t column, uint8_t start) {
  cursor_set_shape(start);
  cursor_move(row, column);
}
// Row in the high byte, column in the low: row 2, column 5 gives 517.
uint16_t cursor_get_position() { return static_cast<uint16_t>(bios_cursor_row() * 256 + bios_cursor_column()); }
uint8_t cursor_get_shape() { return bios_cursor_shape(); }
