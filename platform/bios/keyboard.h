// Operator keyboard service: a blocking read of one key from the person at the
// machine. Keys are the system's 16-bit codes (extended keys as scan | 0x80).
#pragma once
#include <cstdint>

// Where operator keys come from when no window delivers them.
// Bytes in the key-script format (pairs lo, hi; lo, 0x0A, hi).
bool bios_keyboard_load_file(const char* path);
void bios_keyboard_set_bytes(const uint8_t* bytes, uint32_t size);

// A source of live keys (the host's window); returns false when it has none left
// (window closed). Set by the host in windowed runs.
using KeyboardSource = bool (*)(uint16_t* key);
void bios_keyboard_set_source(KeyboardSource source);
// True when a person can answer: a live source is set.
bool bios_keyboard_has_source();

// Blocking read: the live source if there is one, else the loaded operator keys,
// else Esc so that a headless run never waits for a person.
uint16_t bios_read_key();
// Operator keys left in the loaded file.
bool bios_keyboard_has_file_keys();

// Told the running number (0, 1, ...) of every key the system has taken, after
// it was taken; the host writes its per-key screenshots there. Set by the
// program at start-up; none by default.
using KeyDeliveredHook = void (*)(uint32_t n);
void bios_keyboard_set_delivered_hook(KeyDeliveredHook hook);
void bios_key_delivered(uint32_t n);

// Interactive runs take every key from the operator keyboard, with no pause.
void bios_keyboard_set_interactive(bool on);
bool bios_keyboard_interactive();
