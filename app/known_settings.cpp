/*
 * Checks the loaded settings against a fixed list of names plus a drive-letter pattern, so a newly
 * read key must be added here or it is reported as unknown.
 */
#include "app/known_settings.h"

#include <vector>

#include "platform/dos/settings.h"

namespace {

const char* const kKnown[] = {"password_seed_1", "password_seed_2", "printer_spool", "printer_pdf",
                              "printer_paper",   "server",          "desk"};

}  // namespace

bool is_known_setting(const std::string& key) {
  for (const char* known : kKnown)
    if (key == known) return true;
  // drive_A .. drive_Z (or a .. z): the drive map.
  if (key.size() != 7 || key.compare(0, 6, "drive_") != 0) return false;
  const char letter = key[6];
  return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

std::string unknown_settings() {
  // The first call only returns the count, which sizes the vector for the second to fill.
  std::vector<const char*> keys(settings_keys(nullptr, 0));
  settings_keys(keys.data(), static_cast<uint32_t>(keys.size()));
  std::string list;
  for (const char* key : keys) {
    if (is_known_setting(key)) continue;
    if (!list.empty()) list += ", ";
    list += key;
  }
  return list;
}
