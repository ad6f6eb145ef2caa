// Operator keys from the window: SDL key events and text input become the
// system's 16-bit key codes. ASCII keys are their own code, extended keys are
// the PC scan code | 0x80, GB2312 characters are first byte + second byte * 256.
#pragma once
#include <cstddef>
#include <cstdint>

// The code for a key press that produces no text (Enter, Esc, F1, arrows, Ctrl+letter),
// or 0 when the press is not a system key: printable keys arrive as text input, and
// F11/F12 belong to the host. keycode is an SDL_Keycode, mod the SDL_Keymod bits.
uint16_t host_key_for_keydown(int32_t keycode, uint16_t mod);

// Codes for a piece of UTF-8 text input: one code per character that has an ASCII
// or GB2312 form; other characters are dropped. Returns the number of codes stored
// (at most capacity).
size_t host_keys_for_text(const char* utf8, uint16_t* codes, size_t capacity);
