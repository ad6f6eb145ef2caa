#include "screen/key_source.h"

#include <cstring>

#include "platform/bios/keyboard.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_file.h"
#include "screen/colours.h"
#include "screen/fixed_text.h"
#include "screen/text_pieces.h"
#include "screen/window.h"

namespace {

uint8_t g_script[kKeyScriptSize];
uint32_t g_loaded = 0;       // bytes that came from the file
bool g_script_read = false;  // keys read before the script is loaded come from the zeroed buffer
uint16_t g_position = 0;
uint32_t g_keys_read = 0;
char g_script_file[512] = {};
CalculatorRunner g_calculator = nullptr;
HelpRunner g_help = nullptr;

// Bytes past the buffer read as 0, like the zero-filled rest of it.
uint8_t script_byte(uint32_t at) { return at < kKeyScriptSize ? g_script[at] : 0; }

uint16_t advance(uint16_t by) {
  // The position only grows; it stops short of wrapping around.
  if (g_position <= 0xFFFF - by) g_position = static_cast<uint16_t>(g_position + by);
  return g_position;
}

KeyCode decode_key() {
  if (script_byte(g_position) == kCaptionStart) {
    advance(2);
    char caption[256];
    uint32_t n = 0;
    while (script_byte(g_position) != kCaptionEnd && g_position < kKeyScriptSize) {
      if (n + 1 < sizeof caption) caption[n++] = static_cast<char>(script_byte(g_position));
      advance(1);
    }
    caption[n] = '\0';
    show_caption(caption);
  }
  uint8_t lo = script_byte(g_position);
  uint8_t hi = script_byte(g_position + 1u);
  advance(2);
  if (hi == 0x0A) {
    hi = script_byte(g_position);
    advance(1);
  }
  return static_cast<KeyCode>(lo | (hi << 8));
}

}  // namespace

// The read position is not reset: keys read before loading (an error box of
// the configuration) have already moved it on.
void load_key_script() {
  std::memset(g_script, 0, sizeof g_script);
  g_loaded = 0;
  g_script_read = true;
  DosFile file(g_script_file[0] ? g_script_file : kKeyScriptFile, kDosRead, false);
  if (!file.ok()) return;
  dos_seek(file.handle(), 0);
  int32_t n = dos_read(file.handle(), g_script, kKeyScriptSize);
  g_loaded = n > 0 ? static_cast<uint32_t>(n) : 0;
}

void key_script_use_file(const char* path) { copy_text(g_script_file, sizeof g_script_file, path ? path : ""); }

void key_script_set_bytes(const uint8_t* bytes, uint32_t size) {
  std::memset(g_script, 0, sizeof g_script);
  if (size > kKeyScriptSize) size = kKeyScriptSize;
  if (size > 0) std::memcpy(g_script, bytes, size);
  g_loaded = size;
  g_script_read = true;
  g_position = 0;
  g_keys_read = 0;
}

uint16_t key_script_position() { return g_position; }
uint32_t key_script_keys_read() { return g_keys_read; }

KeyCode next_script_key() {
  KeyCode key;
  if (bios_keyboard_interactive()) {
    dos_delay_ms(0);  // present the screen before waiting for the person
    key = bios_read_key();
  } else {
    if (g_script_read && g_position >= g_loaded) dos_script_used_up();
    dos_delay_ms(kKeyPauseMs);
    key = decode_key();
  }
  bios_key_delivered(g_keys_read++);
  return key;
}

KeyCode read_key() {
  KeyCode key = next_script_key();
  while (key == kKeyF2) {
    if (g_calculator) g_calculator();
    key = next_script_key();
  }
  return key;
}

KeyCode read_key_help(int16_t topic) {
  KeyCode key = read_key();
  while (key == kKeyF1 && topic != 0) {
    if (g_help) g_help(static_cast<int16_t>(topic - 1));
    key = read_key();
  }
  return key;
}

void set_calculator_runner(CalculatorRunner runner) { g_calculator = runner; }
void set_help_runner(HelpRunner runner) { g_help = runner; }

void show_caption(const char* text) {
  ScopedWindow box(8, 216, 272, 144, kCyan, kWindowList);
  box.open();
  for_each_piece(text, 30, [&](uint32_t line, const char* piece) {
    window_text_field(box.get(), 16, static_cast<int16_t>(18 * line), piece, kLightGreen, kCyan, 30);
  });
  dos_delay_ms(kCaptionMs);
}
