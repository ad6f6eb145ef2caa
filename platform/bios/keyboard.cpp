/*
 * Supplies key codes from loaded bytes first, then from a live source, and finally Esc. Loading
 * from a file or an array replaces the buffer and restarts g_pos, which next_file_key moves
 * forward. The interactive flag and the delivered hook are kept for callers; reading a key
 * consults neither.
 */
#include "platform/bios/keyboard.h"

#include <cstdio>
#include <vector>

namespace {
std::vector<uint8_t> g_bytes;
size_t g_pos = 0;
KeyboardSource g_source = nullptr;

bool next_file_key(uint16_t* key) {
  if (g_pos >= g_bytes.size()) return false;
  uint8_t lo = g_bytes[g_pos];
  uint8_t hi = g_pos + 1 < g_bytes.size() ? g_bytes[g_pos + 1] : 0;
  g_pos += 2;
  // A 0x0A in second place is skipped and the byte after it becomes the high half: 0x41, 0x0A,
  // 0x1E gives 0x1E41, as does 0x41, 0x1E.
  if (hi == 0x0A) {
    hi = g_pos < g_bytes.size() ? g_bytes[g_pos] : 0;
    g_pos += 1;
  }
  *key = static_cast<uint16_t>(lo | (hi << 8));
  return true;
}
}  // namespace

bool bios_keyboard_load_file(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  std::vector<uint8_t> bytes;
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  // A path that cannot be opened never gets here, so the earlier keys stay.
  g_bytes.swap(bytes);
  g_pos = 0;
  return true;
}

void bios_keyboard_set_bytes(const uint8_t* bytes, uint32_t size) {
  g_bytes.assign(bytes, bytes + size);
  g_pos = 0;
}

void bios_keyboard_set_source(KeyboardSource source) { g_source = source; }
bool bios_keyboard_has_source() { return g_source != nullptr; }

bool bios_keyboard_has_file_keys() { return g_pos < g_bytes.size(); }

uint16_t bios_read_key() {
  uint16_t key = 0;
  if (next_file_key(&key)) return key;
  if (g_source && g_source(&key)) return key;
  return 27;
}

namespace {
bool g_interactive = false;
KeyDeliveredHook g_delivered = nullptr;
}  // namespace

void bios_keyboard_set_interactive(bool on) { g_interactive = on; }
bool bios_keyboard_interactive() { return g_interactive; }

void bios_keyboard_set_delivered_hook(KeyDeliveredHook hook) { g_delivered = hook; }

void bios_key_delivered(uint32_t n) {
  if (g_delivered) g_delivered(n);
}
