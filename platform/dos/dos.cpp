/*
 * Supplies the program's DOS-like services on a POSIX host: today's date and weekdays, delays,
 * drive letters mapped to host folders, and program exit. The drive table is shared state: mapping
 * fills it, path translation reads it, and the folder checks go through that translation before
 * resolving links, so drives must be mapped before paths are used.
 */
#include "platform/dos/dos.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/clock/clock.h"

namespace {
DosDate g_fixed = {0, 0, 0};
std::string g_drives[26];
}  // namespace

void dos_set_fixed_date(DosDate date) { g_fixed = date; }

DosDate dos_today() {
  // Year 0 means no fixed date is set, so the host's local date is used.
  if (g_fixed.year != 0) return g_fixed;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return DosDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

int dos_weekday(DosDate date) {
  std::tm t{};
  t.tm_year = date.year - 1900;
  t.tm_mon = date.month - 1;
  t.tm_mday = date.day;
  t.tm_sec = 1;  // one second past midnight
  t.tm_isdst = -1;
  // mktime normalises its input, so 30 February gives the weekday of a day in early March, not -1.
  if (std::mktime(&t) == static_cast<std::time_t>(-1)) return -1;
  return t.tm_wday;
}

void dos_delay_ms(uint32_t ms) { clock_wait_ms(ms); }

void dos_map_drive(char letter, const char* directory) {
  int i = std::toupper(static_cast<unsigned char>(letter)) - 'A';
  if (i < 0 || i >= 26) return;
  g_drives[i] = directory ? directory : "";
  // Translation appends the rest of the path directly, so a mapped folder must end in a slash.
  if (!g_drives[i].empty() && g_drives[i].back() != '/') g_drives[i] += '/';
}

void dos_clear_drive_map() {
  for (auto& d : g_drives) d.clear();
}

bool dos_translate_path(const char* dos_path, char* out, uint32_t out_size) {
  if (!out || out_size == 0) return false;
  std::string result;
  const char* p = dos_path ? dos_path : "";
  if (std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
    int i = std::toupper(static_cast<unsigned char>(p[0])) - 'A';
    result = g_drives[i];
    // With C mapped to /srv/c/, C:\DATA\X becomes /srv/c/DATA/X.
    p += 2;
    while (*p == '\\' || *p == '/') ++p;
  }
  for (; *p; ++p) result += (*p == '\\') ? '/' : *p;
  // The extra byte is the terminator: a 10-character result needs a size of 11.
  if (result.size() + 1 > out_size) {
    out[0] = '\0';
    return false;
  }
  std::memcpy(out, result.c_str(), result.size() + 1);
  return true;
}

namespace {

// The canonical folder of the file a DOS-style name gives; "" when it does not resolve.
std::string canonical_folder(const char* dos_path) {
  char host[PATH_MAX];
  if (!dos_translate_path(dos_path, host, sizeof host)) return {};
  std::string path = host;
  size_t slash = path.rfind('/');
  // X gives ".", /X gives "/", and /a/X gives "/a".
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  char real[PATH_MAX];
  if (!::realpath(folder.c_str(), real)) return {};
  return real;
}

bool within(const std::string& folder, const std::string& root) {
  if (root == "/") return true;
  // The character after the prefix must be a slash, otherwise /data/ab would count as inside
  // /data/a.
  return folder.compare(0, root.size(), root) == 0 && (folder.size() == root.size() || folder[root.size()] == '/');
}

}  // namespace

bool dos_within_drive_map(const char* dos_path) {
  std::string folder = canonical_folder(dos_path);
  if (folder.empty()) return true;  // nothing can be written into a folder that is not there
  for (const std::string& drive : g_drives) {
    if (drive.empty()) continue;
    char real[PATH_MAX];
    if (::realpath(drive.c_str(), real) && within(folder, real)) return true;
  }
  return false;
}

bool dos_same_folder(const char* a, const char* b) {
  std::string fa = canonical_folder(a);
  // Two unresolved folders are both empty and would compare equal, hence the first test.
  return !fa.empty() && fa == canonical_folder(b);
}

namespace {
DosExitHook g_exit_hook = nullptr;
uint32_t g_grace = kDosNeverStop;
uint32_t g_used_up_reads = 0;
}  // namespace

void dos_set_exit_hook(DosExitHook hook) { g_exit_hook = hook; }

void dos_exit(int code) {
  DosExitHook hook = g_exit_hook;
  // Cleared before the call, so a hook that itself calls dos_exit does not run again.
  g_exit_hook = nullptr;
  if (hook) hook(code);
  std::fflush(nullptr);
  std::exit(code);
}

void dos_set_stop_after_script(uint32_t grace_keys) {
  g_grace = grace_keys;
  g_used_up_reads = 0;
}

void dos_script_used_up() {
  if (g_grace == kDosNeverStop) return;
  // With a grace of 2, two reads return and the third exits.
  if (g_used_up_reads++ >= g_grace) dos_exit(kDosScriptDoneExit);
}
