// Random help files through the help viewer, and random keys into the help
// viewer, the calculator and the calendar. Input: one byte of topic, one byte
// n, then n key pairs for the operator keyboard, then the help file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "accessories/calculator.h"
#include "accessories/calendar_program.h"
#include "fuzz/glyph_source.h"
#include "fuzz/scratch_dir.h"
#include "platform/bios/keyboard.h"
#include "platform/clock/clock.h"
#include "platform/dos/dos.h"
#include "platform/vga/vga.h"
#include "screen/help_viewer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    vga_reset();
    clock_use_virtual(true);
    if (!enter_scratch_dir("accessories-fuzz")) std::abort();
    (void)link_glyph_file();
    return true;
  }();
  (void)ready;
  if (size < 2) return 0;
  int16_t topic = static_cast<int16_t>(data[0] % 30) - 2;  // some outside the table
  size_t keys = static_cast<size_t>(data[1]) * 2;
  if (keys > size - 2) keys = size - 2;
  const uint8_t* key_bytes = data + 2;
  const uint8_t* file = key_bytes + keys;
  size_t file_size = size - 2 - keys;

  FILE* f = std::fopen(kHelpFile, "wb");
  if (!f) std::abort();
  if (file_size) std::fwrite(file, 1, file_size, f);
  std::fclose(f);

  // Keys that end every run: the viewer and the programs stop on Esc, which the
  // operator keyboard answers once the bytes are used up.
  bios_keyboard_set_bytes(key_bytes, static_cast<uint32_t>(keys));
  show_help(topic);

  Calculator calc;
  for (size_t i = 0; i + 1 < keys; i += 2) {
    (void)calc.press(static_cast<KeyCode>(key_bytes[i] | (key_bytes[i + 1] << 8)));
    if (std::strlen(calc.display()) > 14) std::abort();  // sign, "0.", ten digits
  }

  dos_set_fixed_date(DosDate{1900 + data[0] % 220, 1 + data[1] % 12, 1 + (data[0] ^ data[1]) % 28});
  bios_keyboard_set_bytes(key_bytes, static_cast<uint32_t>(keys));
  calendar_program();
  return 0;
}
