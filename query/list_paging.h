// The cursor of a list of count items shown rows at a time: the item in the
// first row (top) and the cursor row within the page (row). The movement keys
// move it as both list controls want; an empty list never moves.
#pragma once
#include <cstdint>

#include "screen/key_code.h"

struct ListPaging {
  uint16_t count = 0;
  uint16_t rows = 1;
  int16_t top = 0;
  uint16_t row = 0;

  // Applies a movement key (Home, Up, PgUp, End, Down, PgDn); true when the
  // page scrolled and must be drawn again. Other keys change nothing.
  bool apply(KeyCode key);
  // The number of the item under the cursor.
  uint16_t cursor() const { return static_cast<uint16_t>(top + row); }
};
