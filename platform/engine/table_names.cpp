// Table names and the paths they reach: "DATA/GOODS" or "A:\IN9701" name
// <directory>/<NAME>.DB, the final component upper-cased, through the drive
// map of platform/dos. Both backends start from it: the server's route
// tells by the path whether a table lies inside the installation.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/dos/dos.h"
#include "platform/engine/engine_codes.h"
#include "platform/engine/engine_state.h"

namespace {

constexpr size_t kNameMax = 64;

bool valid_component_char(unsigned char c) {
  if (c < 0x20 || c == 0x7f) return false;
  return !std::strchr("/\\:*?\"<>|. ", c);
}

}  // namespace

short table_path(const char* name, std::string* path, std::string* identity) {
  if (!name || !*name) return kEngineBadTableName;
  char host[PATH_MAX];
  if (!dos_translate_path(name, host, sizeof host)) return kEngineBadTableName;
  std::string full = host;
  size_t slash = full.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? full : full.substr(slash + 1);
  if (base.empty() || base.size() > kNameMax) return kEngineBadTableName;
  for (char& c : base) {
    if (!valid_component_char(static_cast<unsigned char>(c))) return kEngineBadTableName;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  *path = dir + base + ".DB";
  if (identity) {
    char real[PATH_MAX];
    std::string d = dir.empty() ? std::string(".") : dir;
    if (::realpath(d.c_str(), real))
      *identity = std::string(real) + "/" + base + ".DB";
    else
      *identity = *path;
  }
  return kEngineOk;
}

std::string directory_part(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}
