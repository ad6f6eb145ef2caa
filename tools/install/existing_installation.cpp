/*
 * Finds out what an existing installation holds, and empties its directory for a new one. Both
 * jobs load the old settings first, because the drive lines decide which folders hold backups and
 * must be neither taken for tables nor removed. The settings are shared by the whole process, so
 * each job clears them before loading and again once it has what it needs. Counting notes starts
 * and stops the table engine itself, so the look belongs before the caller's own use of the
 * engine.
 */
#include "tools/install/existing_installation.h"

#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "platform/dos/settings.h"
#include "platform/engine/engine.h"
#include "tables/open_table.h"
#include "tables/table_password.h"

namespace fs = std::filesystem;

namespace {

const char* const kKeptSettingsName = "STOREDOC.INI.old";

bool ends_with(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The folders directly inside dir that the settings map drives to (FLOPPY for
// drive_A=FLOPPY/), with FLOPPY itself whatever the map says. The settings
// must be loaded.
std::set<std::string> drive_folders() {
  std::set<std::string> folders = {"FLOPPY"};
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    char key[] = "drive_?";
    // Index 6 is the question mark, so the keys run from drive_A to drive_Z.
    key[6] = letter;
    char value[256] = {};
    if (!settings_get(key, value, sizeof value)) continue;
    std::string path = value;
    if (path.empty() || path[0] == '/') continue;
    while (path.compare(0, 2, "./") == 0) path.erase(0, 2);
    // "./FLOPPY/old" yields FLOPPY. A plain "./" has been stripped to nothing by now and adds no
    // folder, so a drive mapped to the installation itself does not keep its contents.
    std::string first = path.substr(0, path.find('/'));
    if (!first.empty() && first != "." && first != "..") folders.insert(first);
  }
  return folders;
}

// The entries directly inside dir, read without throwing.
std::vector<fs::path> entries_of(const std::string& dir, std::error_code* failed) {
  // The list is finished before the caller acts on it, so clear_for_replacement can delete entries
  // without disturbing a running iterator. After an error it holds just what was read so far.
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(dir, *failed); !*failed && it != fs::directory_iterator(); it.increment(*failed))
    entries.push_back(it->path());
  return entries;
}

// A prefix match, so numbered files from earlier replacements, such as STOREDOC.INI.old2, are kept
// as well.
bool is_kept_settings(const std::string& name) {
  return name.compare(0, std::strlen(kKeptSettingsName), kKeptSettingsName) == 0;
}

bool is_companion(const std::string& name) {
  return ends_with(name, "-wal") || ends_with(name, "-shm") || ends_with(name, "-journal");
}

long count_records(const std::string& table) {
  OpenTable open;
  if (open.open(table.c_str()) != 0) return -1;
  RecordNumber count = 0;
  if (table_record_count(open.table(), &count) != 0) return -1;
  return count;
}

// The notes of a file installation, read with the passwords of its seeds.
long count_notes(const std::string& dir) {
  if (engine_init() != 0) return -1;
  (void)register_table_passwords();
  long notes = 0;
  for (const char* table : {"INCOSTOR", "OUPTSTOR", "LOSTSTOR"}) {
    const std::string name = dir + "/DATA/" + table;
    std::error_code failed;
    // A table that is not there adds nothing; one that is there but cannot be read makes the whole
    // count -1.
    if (!fs::exists(name + ".DB", failed)) continue;
    long n = count_records(name);
    if (n < 0) {
      // Leaves the loop instead of returning, so that engine_exit still runs.
      notes = -1;
      break;
    }
    notes += n;
  }
  if (engine_exit() != 0) return -1;
  return notes;
}

}  // namespace

InstallationContents look_into_installation(const std::string& dir) {
  InstallationContents contents;
  settings_clear();
  const bool loaded = settings_load((dir + "/" + kSettingsFile).c_str());
  char server[512] = {};
  if (loaded && settings_get("server", server, sizeof server)) contents.server = server;
  const std::set<std::string> drives = drive_folders();
  std::error_code failed;
  for (const fs::path& top : entries_of(dir, &failed)) {
    const std::string name = top.filename().string();
    const bool drive = drives.count(name) > 0;
    std::error_code walk;
    if (!fs::is_directory(top, walk)) {
      if (ends_with(name, ".DB")) ++contents.tables;
      continue;
    }
    // The error code belongs to this one top folder: if its walk fails, the counting goes on with
    // the next entry.
    for (auto it = fs::recursive_directory_iterator(top, walk); !walk && it != fs::recursive_directory_iterator();
         it.increment(walk)) {
      std::error_code kind;
      if (!it->is_regular_file(kind)) continue;
      const std::string file = it->path().filename().string();
      if (drive) {
        if (!is_companion(file)) ++contents.backups;
      } else if (ends_with(file, ".DB")) {
        ++contents.tables;
      }
    }
  }
  // Runs while the settings are still loaded, since the seeds are kept in them. With a server line
  // the notes stay -1, and describe_installation does not mention them.
  if (contents.server.empty()) contents.notes = count_notes(dir);
  settings_clear();
  return contents;
}

std::string describe_installation(const InstallationContents& c) {
  std::string text;
  if (c.server.empty()) {
    text = std::to_string(c.tables) + " tables";
    text += c.notes < 0 ? " (their notes could not be counted)" : " with " + std::to_string(c.notes) + " notes";
  } else {
    text = "its tables on a server";
  }
  text += ", " + std::to_string(c.backups) + " backup file" + (c.backups == 1 ? "" : "s") + " in FLOPPY/";
  return text;
}

bool clear_for_replacement(const std::string& dir, std::string* kept, std::string* error) {
  settings_clear();
  (void)settings_load((dir + "/" + kSettingsFile).c_str());
  const std::set<std::string> drives = drive_folders();
  settings_clear();
  std::error_code failed;
  std::string name = kKeptSettingsName;
  // With STOREDOC.INI.old and STOREDOC.INI.old2 present, n reaches 3 and the name becomes
  // STOREDOC.INI.old3.
  for (int n = 2; fs::exists(dir + "/" + name, failed); ++n) name = std::string(kKeptSettingsName) + std::to_string(n);
  // The rename comes before the first removal: if it fails, nothing in the directory has changed
  // yet.
  fs::rename(dir + "/" + kSettingsFile, dir + "/" + name, failed);
  if (failed) {
    *error = "cannot keep the old settings file as " + name;
    return false;
  }
  *kept = name;
  const std::vector<fs::path> entries = entries_of(dir, &failed);
  if (failed) {
    *error = "cannot read " + dir;
    return false;
  }
  for (const fs::path& top : entries) {
    const std::string entry = top.filename().string();
    if (drives.count(entry) || is_kept_settings(entry)) continue;
    fs::remove_all(top, failed);
    if (failed) {
      *error = "cannot remove " + top.string();
      return false;
    }
  }
  return true;
}
