/*
 * Replaces the whole text with the cursor hidden, calling text_replaced before showing it again.
 */
#include "forms/edit_line.h"

void EditLine::set_value(const char* text) {
  hide_cursor();
  edit_.assign(text);
  text_replaced();
  show_cursor();
}

void EditLine::clear() {
  hide_cursor();
  edit_.empty();
  text_replaced();
  show_cursor();
}
