/*
 * Holds the settings in one sorted map shared by the process, together with the path and outcome
 * of the last load. Loading feeds each parsed line through settings_set, so a drive key reaches
 * the path translation whether it comes from a file or from a caller.
 */
#include "platform/dos/settings.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "platform/dos/dos.h"

namespace {
std::map<std::string, std::string>& table() {
  static std::map<std::string, std::string> values;
  return values;
}

// Which settings file the run asked for, and whether it could be read.
std::string g_path;
SettingsState g_state = SettingsState::kNotAsked;

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}
}  // namespace

bool settings_load(const char* path) {
  g_path = path ? path : "";
  // Set before the file is tried, so that a failed open or a read error leaves this state behind.
  g_state = SettingsState::kUnreadable;
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) return false;
  char line[512];
  while (std::fgets(line, sizeof line, f)) {
    std::string s = trim(line);
    if (s.empty() || s[0] == '#') continue;
    size_t eq = s.find('=');
    if (eq == std::string::npos) continue;
    // The split is at the first '=', so a value may contain more of them; a repeated key keeps its
    // last value.
    settings_set(trim(s.substr(0, eq)).c_str(), trim(s.substr(eq + 1)).c_str());
  }
  bool read = !std::ferror(f);
  std::fclose(f);
  if (read) g_state = SettingsState::kLoaded;
  return read;
}

SettingsState settings_state() { return g_state; }
const char* settings_path() { return g_path.c_str(); }

bool settings_get(const char* key, char* out, uint32_t out_size) {
  auto it = table().find(key);
  if (it == table().end() || out_size == 0) return false;
  size_t n = it->second.size();
  // A value that is too long is cut to fit and still reported as found.
  if (n + 1 > out_size) n = out_size - 1;
  std::memcpy(out, it->second.data(), n);
  out[n] = '\0';
  return true;
}

void settings_set(const char* key, const char* value) {
  std::string k = key;
  table()[k] = value;
  // In "drive_A" the letter is the seventh character, index 6.
  if (k.size() == 7 && k.compare(0, 6, "drive_") == 0) dos_map_drive(k[6], value);
}

uint32_t settings_keys(const char** out, uint32_t capacity) {
  uint32_t n = 0;
  for (const auto& [key, value] : table()) {
    // Counting goes on past capacity, so a caller can see that its array was too small.
    if (n < capacity) out[n] = key.c_str();
    ++n;
  }
  return n;
}

void settings_clear() {
  table().clear();
  g_state = SettingsState::kNotAsked;
  g_path.clear();
  dos_clear_drive_map();
}
