#include "forms/number_field.h"

#include <cstring>

#include "screen/cursor.h"

NumberField::NumberField(uint16_t x, uint16_t y, uint16_t width, int16_t foreground, int16_t background)
    : edit_(x, y, width, foreground, background) {}

NumberField::~NumberField() { deactivate(); }

bool number_field_accepts(KeyCode key) {
  if (key >= '0' && key <= '9') return true;
  return key != 0 && key < 128 && std::strchr(".=<> !&#|%+-", static_cast<char>(key)) != nullptr;
}

void NumberField::show_cursor() const {
  if (active_) cursor_place(edit_.cursor_row(), edit_.cursor_column(), kCursorNarrow);
}

void NumberField::hide_cursor() const {
  if (active_) cursor_set_shape(0);
}

int16_t NumberField::handle_key(KeyCode key) {
  if (!active_) return 0;
  hide_cursor();
  switch (key) {
    case kKeyBackspace:
      if (edit_.position() > 0) {
        edit_.set_position(static_cast<int16_t>(edit_.position() - 1));
        edit_.erase(1);
      }
      break;
    case kKeyEnter:
      return 1;
    case kKeyLeft:
      if (edit_.position() > 0) edit_.set_position(static_cast<int16_t>(edit_.position() - 1));
      break;
    case kKeyRight:
      if (edit_.position() < edit_.length()) edit_.set_position(static_cast<int16_t>(edit_.position() + 1));
      break;
    case kKeyDel:
      if (edit_.position() < edit_.length()) edit_.erase(1);
      break;
    default:
      if (number_field_accepts(key)) {
        const char byte = static_cast<char>(key);
        edit_.insert(&byte, 1);
      }
      break;
  }
  show_cursor();
  return 0;
}

const char* NumberField::get_value() { return edit_.value(); }

void NumberField::set_value(const char* text) {
  hide_cursor();
  edit_.assign(text);
  show_cursor();
}

void NumberField::clear() {
  hide_cursor();
  edit_.empty();
  show_cursor();
}

void NumberField::activate() {
  if (active_) return;
  active_ = 1;
  show_cursor();
}

void NumberField::deactivate() {
  if (!active_) return;
  hide_cursor();
  active_ = 0;
}
