#include "screen/operator_key.h"

#include "platform/bios/keyboard.h"
#include "platform/dos/dos.h"
#include "screen/key_source.h"

KeyCode read_operator_key() {
  dos_delay_ms(bios_keyboard_has_file_keys() ? kKeyPauseMs : 0);
  return bios_read_key();
}
