/*
 * Ties the cursor to active_: activate sets the flag before showing and deactivate hides before
 * resetting it, because both helpers do nothing while inactive.
 */
#include "forms/edit_control.h"

#include "screen/cursor.h"

EditControl::~EditControl() { hide_cursor(); }

void EditControl::show_cursor() const {
  if (active_) place_cursor();
}

void EditControl::hide_cursor() const {
  if (active_) cursor_set_shape(0);
}

void EditControl::activate() {
  if (active_) return;
  active_ = 1;
  show_cursor();
}

void EditControl::deactivate() {
  if (!active_) return;
  hide_cursor();
  active_ = 0;
}
