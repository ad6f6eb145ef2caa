// Shared pieces of dialogue: the yes/no prompt, the warning beep and the texts of
// the hint panel, the key-hint line and the status panel.
#pragma once
#include <cstdint>

// 1 yes, 0 no, 2 Esc or Enter (the default letter is only shown).
int16_t ask_yes_no(const char* message, bool default_yes);
void beep();
void show_hint(const char* text);
void show_key_hint(const char* text);
void show_status_section(const char* label);
void show_status_item(const char* label);
void clear_status_path();
