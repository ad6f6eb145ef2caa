// The multiple-choice list: every row shows a box "[ ]" before the item text,
// and Enter ticks or unticks the item under the cursor. The caller keeps its own
// record of what is ticked, toggling it each time handle_key answers 1.
#pragma once
#include <cstdint>

#include "forms/item_list.h"

class CheckList : public ItemList {
 public:
  // As a list picker, one cell wider for the box: width x 8 + 40 by rows x 18 + 24.
  CheckList(Window* parent, int16_t dx, int16_t dy, int16_t width, int16_t rows, int16_t normal_fg, int16_t normal_bg,
            int16_t highlight_fg, int16_t highlight_bg, int16_t style);

  // Inactive: 0. Enter: toggles the tick of the item under the cursor (none on
  // an empty list) and answers 1. Other keys move the cursor and answer 0.
  int16_t handle_key(KeyCode key) override;

 protected:
  void draw_item(uint16_t row, const ListItem& item) override;
  void draw_empty_row(uint16_t row) override;
  void draw_bar(bool highlight) override;
};
