// Operator keys from the window: SDL key events and text input become the
// system's 16-bit key codes. ASCII keys are their own code, extended keys are
// the PC scan code | 0x80, GB2312 characters are first byte + second byte * 256.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The code for a key press that produces no text (Enter, Esc, F1, arrows, Ctrl+letter),
// or 0 when the press is not a system key: printable keys arrive as text input, and
// F11/F12 belong to the host. keycode is an SDL_Keycode, mod the SDL_Keymod bits.
uint16_t host_key_for_keydown(int32_t keycode, uint16_t mod);

// Codes for a piece of UTF-8 text input: one code per character that has an ASCII
// or GB2312 form. A character the tables cannot hold (no GB2312 form) refuses
// the whole piece: no code is stored and, when refused is given, it receives
// that character in UTF-8, so that the text being typed stays as it was. Control
// characters and cut sequences are skipped. Returns the number of codes stored
// (at most capacity).
size_t host_keys_for_text(const char* utf8, uint16_t* codes, size_t capacity, std::string* refused = nullptr);

// The hint shown when a character was refused: the character, its code point
// and why it was not taken (UTF-8).
std::string host_refused_text_hint(const std::string& character);
// The short beep that goes with it.
constexpr uint32_t kRefusedToneHz = 880;
constexpr uint32_t kRefusedToneMs = 150;
