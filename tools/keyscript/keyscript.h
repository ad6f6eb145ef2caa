// Key scripts: a readable UTF-8 source compiled to the byte format the program
// replays (pairs lo, hi; lo, 0x0A, hi when hi is a line feed; captions as
// 0x9E, s, text, 0x9F, hi), and back.
//
// Source lines:
//   # comment
//   keys Right Down Enter Esc '3' 0x9F 188       named keys, quoted characters, codes
//   type 入库单A-17                                 each character as its key
//   caption 说明文字                                 a caption (then the key 0x009F)
// Key names: Enter Esc Tab Backspace Space Home End PgUp PgDn Up Down Left Right
// Ins Del F1 .. F10.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kKeyScriptLimit = 2047;  // the program reads no more
constexpr size_t kCaptionLineBytes = 30;
constexpr size_t kCaptionMaxLines = 7;

// Compiles source; false with "line N: why" in *error. Captions are laid out so
// that no double-byte character straddles a 30-byte line of the caption box.
bool compile_key_script(const std::string& source, std::vector<uint8_t>* out, std::string* error);
// The bytes as source text (UTF-8).
std::string decompile_key_script(const std::vector<uint8_t>& bytes);
// The name of a key code as the source writes it ("Enter", "'a'", "0x1234").
std::string key_name(uint16_t code);
