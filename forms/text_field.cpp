/*
 * Handles the keys of a one-line editor whose characters take one or two bytes. Cursor moves and
 * deletions go through edit_ and then refresh wide_, which sets the cursor shape and how many
 * bytes the next Right or Del covers. handle_key gives 0 while editing goes on and 1 when the key
 * is left to the caller.
 */
#include "forms/text_field.h"

#include "screen/cursor.h"

TextField::TextField(uint16_t x, uint16_t y, uint16_t width, int16_t foreground, int16_t background)
    : EditLine(x, y, width, foreground, background) {}

void TextField::place_cursor() const {
  cursor_place(edit_.cursor_row(), edit_.cursor_column(), wide_ ? kCursorWide : kCursorNarrow);
}

void TextField::step_left() {
  int16_t p = static_cast<int16_t>(edit_.position() - 1);
  wide_ = 0;
  // A top bit here is the second byte of a two-byte character.
  if (p > 0 && (edit_.byte_at(p) & 0x80)) {
    --p;
    wide_ = 1;
  }
  edit_.set_position(p);
  wide_ = edit_.wide_at_cursor();
}

void TextField::erase_at_cursor() {
  // Erases both bytes when wide_ is 1; the character that follows may differ in width, so wide_ is
  // read again.
  edit_.erase(static_cast<uint16_t>(wide_ + 1));
  wide_ = edit_.wide_at_cursor();
}

int16_t TextField::handle_key(KeyCode key) {
  if (!active()) return 1;
  hide_cursor();
  switch (key) {
    case kKeyBackspace:
      // With "A" and a two-byte character before position 3, step_left goes to 1 and two bytes are
      // erased.
      if (edit_.position() > 0) {
        step_left();
        erase_at_cursor();
      }
      break;
    case kKeyEnter:
    case kKeyEsc:
    case kKeyUp:
    // These leave the cursor hidden, as show_cursor is skipped.
    case kKeyDown: return 1;
    case kKeyLeft:
      if (edit_.position() > 0) step_left();
      break;
    case kKeyRight:
      if (edit_.position() < edit_.length()) {
        edit_.set_position(static_cast<int16_t>(edit_.position() + wide_ + 1));
        wide_ = edit_.wide_at_cursor();
      }
      break;
    case kKeyDel:
      if (edit_.position() < edit_.length()) erase_at_cursor();
      break;
    default:
      if (key >= 256) {
        // The low byte goes first: key 0xB0A1 is inserted as A1 B0.
        const char bytes[2] = {static_cast<char>(key & 0xFF), static_cast<char>(key >> 8)};
        edit_.insert(bytes, 2);
      } else if (key >= 32 && key < 128) {
        const char byte = static_cast<char>(key);
        edit_.insert(&byte, 1);
      }
      // Tab, other control keys and the remaining extended keys are ignored.
      break;
  }
  show_cursor();
  return 0;
}
