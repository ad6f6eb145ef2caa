// The installation's settings file: "key=value" lines, '#' comments. It holds
// secrets (the password seeds), so it is created with mode 0600 and its values
// are never logged.
#pragma once
#include <cstdint>

constexpr const char* kSettingsFile = "STOREDOC.INI";

// Loads the settings file; false when it cannot be read. Applies the drive map
// ("drive_A=dir") to the DOS path translation.
bool settings_load(const char* path);
// Whether a settings file was asked for (settings_load) and could be read, and its path.
enum class SettingsState { kNotAsked, kLoaded, kUnreadable };
SettingsState settings_state();
const char* settings_path();
// Copies a setting into out (bounded, NUL included); false when it is not set.
bool settings_get(const char* key, char* out, uint32_t out_size);
void settings_set(const char* key, const char* value);
// The keys that are set, in order; out receives up to capacity of them (each
// pointer valid until the next change). Returns how many keys there are.
uint32_t settings_keys(const char** out, uint32_t capacity);
void settings_clear();
