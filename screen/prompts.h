// Shared pieces of dialogue: the yes/no prompt, the warning beep and the texts of
// the hint panel, the key-hint line and the status panel.
#pragma once
#include <cstdint>

// The answer to a yes/no question; Esc and Enter give neither (the default
// letter is only shown).
enum class YesNo : int16_t { kNo = 0, kYes = 1, kNeither = 2 };

YesNo ask_yes_no(const char* message, bool default_yes);
// Reads keys (help topic topic) until Y, N (either case, low byte), Esc or
// Enter; any other key beeps.
YesNo read_yes_no(int16_t topic);
void beep();
void show_hint(const char* text);
// Blanks the hint panel (a hint of 224 blanks).
void clear_hint();
void show_key_hint(const char* text);
void show_status_section(const char* label);
void show_status_item(const char* label);
void clear_status_path();
