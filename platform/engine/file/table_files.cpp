// The files behind a table: <NAME>.DB with SQLite's -wal and -shm companions.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/dos/dos.h"
#include "platform/engine/engine_codes.h"
#include "platform/engine/file/file_table.h"

namespace {

void sync_directory(const std::string& path) {
  int fd = ::open(directory_part(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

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

namespace {

bool ends_with(const std::string& s, const char* end) {
  size_t n = std::strlen(end);
  return s.size() > n && s.compare(s.size() - n, n, end) == 0;
}

// Whether the program that writes the file still holds its flock.
bool in_use(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

}  // namespace

short engine_remove_leftovers(const char* folder) {
  if (!folder || !*folder) return kEngineInvalidArgument;
  DIR* dir = ::opendir(folder);
  if (!dir) return kEngineDirNotFound;
  std::vector<std::string> gone;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    std::string path = std::string(folder) + "/" + name;
    std::string builder;  // the file whose writer holds the lock
    if (ends_with(name, ".DB-unit.tmp") || ends_with(name, ".DB.new")) {
      builder = path;
    } else {
      for (const char* companion : {".DB.new-journal", ".DB.new-wal", ".DB.new-shm"})
        if (ends_with(name, companion)) builder = path.substr(0, path.size() - std::strlen(companion)) + ".DB.new";
    }
    if (builder.empty() || in_use(builder)) continue;
    gone.push_back(path);
  }
  ::closedir(dir);
  for (const std::string& path : gone) ::unlink(path.c_str());
  return kEngineOk;
}
