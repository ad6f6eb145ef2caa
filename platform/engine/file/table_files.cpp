// Table names and the files behind them: "DATA/GOODS" or "A:\IN9701" name the
// file <directory>/<NAME>.DB (final component upper-cased) with SQLite's -wal
// and -shm companions.
#include <fcntl.h>
#include <sys/stat.h>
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

std::string directory_part(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

void sync_directory(const std::string& path) {
  int fd = ::open(directory_part(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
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
    if (::realpath(d.c_str(), real)) *identity = std::string(real) + "/" + base + ".DB";
    else *identity = *path;
  }
  return kEngineOk;
}

bool file_exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool directory_of_exists(const std::string& path) {
  struct stat st;
  return ::stat(directory_part(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool table_is_open(const std::string& identity) {
  for (auto& t : engine_state().tables)
    if (t && t->identity == identity) return true;
  return unit_connection_of(identity, nullptr) != nullptr;
}

bool open_elsewhere(const std::string& path) {
  // Every connection of SQLite that has read a table in WAL mode holds a read
  // lock in the lock bytes at 1 GiB of the file for as long as it stays open.
  // F_GETLK sees the locks of other programs only. Our own connections to the
  // file must all be closed here: closing this descriptor drops their locks.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock probe = {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = 0x40000000;
  probe.l_len = 512;
  bool held = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

bool remove_table_files(const std::string& path) {
  // The database goes first: a crash part-way leaves no table, never a table
  // without the log it needs.
  for (const char* suffix : {"", "-wal", "-shm", "-unit"}) {
    std::string p = path + suffix;
    if (::unlink(p.c_str()) != 0 && errno != ENOENT) return false;
  }
  sync_directory(path);
  return true;
}

bool replace_table_file(const std::string& fresh, const std::string& path) {
  // The old table's log must not outlive it (it would be played into the new
  // file), but the old file itself stays until the rename swaps in the new one:
  // a crash part-way leaves one of the two tables, never none.
  for (const char* suffix : {"-wal", "-shm"}) {
    std::string p = path + suffix;
    if (::unlink(p.c_str()) != 0 && errno != ENOENT) return false;
  }
  if (::rename(fresh.c_str(), path.c_str()) != 0) return false;
  sync_directory(path);
  return true;
}
