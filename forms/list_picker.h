// The single-choice list: a framed window of a fixed number of rows showing
// short texts, one under a highlighted cursor bar. Enter chooses the item under
// the cursor; handle_key_or_delete also answers Del, for callers that let the
// user delete the item.
#pragma once
#include <cstdint>

#include "forms/item_list.h"

class ListPicker : public ItemList {
 public:
  // The window lies at (parent.x + dx, parent.y + dy), width x 8 + 32 by
  // rows x 18 + 24 pixels, in the normal background with the frame style given;
  // it is opened at once. The list starts empty and inactive.
  ListPicker(Window* parent, int16_t dx, int16_t dy, int16_t width, int16_t rows, int16_t normal_fg, int16_t normal_bg,
             int16_t highlight_fg, int16_t highlight_bg, int16_t style);

  // Inactive: 0 and nothing drawn. Active: 1 for Enter, else the key moves the
  // cursor and 0 is returned.
  int16_t handle_key(KeyCode key) override;
  // As handle_key, and 2 for Del (the cursor stays).
  int16_t handle_key_or_delete(KeyCode key);

 protected:
  void draw_item(uint16_t row, const ListItem& item) override;
  void draw_empty_row(uint16_t row) override;
  void draw_bar(bool highlight) override;

 private:
  int16_t key(KeyCode key, bool with_delete);
};
