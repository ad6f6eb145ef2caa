#include "screen/operator_key.h"

#include "platform/bios/keyboard.h"
#include "platform/dos/dos.h"
#include "screen/key_source.h"

KeyCode read_operator_key() {
  // Interactive runs take every key without a pause, these included.
  bool person = bios_keyboard_interactive() || (bios_keyboard_has_source() && !bios_keyboard_has_file_keys());
  dos_delay_ms(person ? 0 : kKeyPauseMs);
  return bios_read_key();
}
