/*
 * Edits a line of digits and comparison characters one byte at a time. handle_key hides the
 * cursor, changes the text through edit_ and shows the cursor again at its new place; it returns 1
 * for Enter and 0 otherwise.
 */
#include "forms/number_field.h"

#include <cstring>

#include "screen/cursor.h"

NumberField::NumberField(uint16_t x, uint16_t y, uint16_t width, int16_t foreground, int16_t background)
    : EditLine(x, y, width, foreground, background) {}

bool number_field_accepts(KeyCode key) {
  if (key >= '0' && key <= '9') return true;
  // Zero is excluded because strchr would find it as the terminator. The limit of 128 comes before
  // the cast, which would otherwise cut an extended key such as 0x12B down to '+'.
  return key != 0 && key < 128 && std::strchr(".=<> !&#|%+-", static_cast<char>(key)) != nullptr;
}

void NumberField::place_cursor() const { cursor_place(edit_.cursor_row(), edit_.cursor_column(), kCursorNarrow); }

int16_t NumberField::handle_key(KeyCode key) {
  if (!active()) return 0;
  hide_cursor();
  switch (key) {
    case kKeyBackspace:
      if (edit_.position() > 0) {
        // Stepping back first lets the same erase(1) that serves Del remove the character before
        // the cursor.
        edit_.set_position(static_cast<int16_t>(edit_.position() - 1));
        edit_.erase(1);
      }
      break;
    // Returns with the cursor still hidden, since the entry is finished.
    case kKeyEnter: return 1;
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
