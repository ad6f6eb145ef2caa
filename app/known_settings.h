// The keys of the settings file that some part of the program reads. A key
// outside them is a misspelling or a leftover that would be ignored without a word.
#pragma once
#include <string>

// Whether the program reads this key.
bool is_known_setting(const std::string& key);

// The loaded settings' keys that nothing reads, joined by ", "; "" when there is none.
std::string unknown_settings();
