#include "platform/dos/working_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace {

// A folder is made under a name of this prefix, locked, and only then given
// its token's name: a folder with a token's name always has its lock held
// while its program lives.
constexpr const char* kMaking = ".new-";
constexpr int kAttempts = 16;

struct Folder {
  int fd = -1;      // the open folder, holding its lock
  pid_t owner = 0;  // the process that made it (a forked child does not remove it)
  uint32_t token = 0;
  std::string path;      // absolute
  std::string relative;  // "WORK/<token>/"
};

Folder& folder() {
  static Folder f;
  return f;
}

bool is_token_name(const char* name) {
  if (std::strlen(name) != 8) return false;
  for (const char* c = name; *c; ++c)
    if (!((*c >= '0' && *c <= '9') || (*c >= 'A' && *c <= 'F'))) return false;
  return true;
}

std::string token_name(uint32_t token) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", token);
  return text;
}

// The mode of a folder inside dir: the owner's only, or with the group's
// rights (and the group kept for new files) when dir is shared with a group.
mode_t folder_mode(const std::string& dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !(st.st_mode & S_IWGRP)) return 0700;
  return 0770 | (st.st_mode & S_ISGID);
}

bool make_folder(const std::string& path, mode_t mode) {
  if (::mkdir(path.c_str(), mode) != 0) return false;
  ::chmod(path.c_str(), mode);
  return true;
}

// The folder's lock, taken without waiting; -1 when another program holds it
// or the folder is not there.
int lock_folder(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void remove_tree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

uint32_t fresh_token() {
  uint32_t token = 0;
  while (token == 0)
    if (::getrandom(&token, sizeof token, 0) != static_cast<ssize_t>(sizeof token))
      token = static_cast<uint32_t>(::getpid()) ^ static_cast<uint32_t>(::time(nullptr));
  return token;
}

std::string absolute_dir(const std::string& dir) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(dir.empty() ? "." : dir, ec);
  if (ec) return dir;
  std::string text = p.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

int working_folders_clean(const std::string& installation_dir) {
  const std::string root = absolute_dir(installation_dir) + "/" + kWorkingFolders;
  DIR* d = ::opendir(root.c_str());
  if (!d) return 0;
  int removed = 0;
  while (dirent* e = ::readdir(d)) {
    const char* name = e->d_name;
    const bool making = std::strncmp(name, kMaking, std::strlen(kMaking)) == 0;
    if (!making && !is_token_name(name)) continue;
    const std::string path = root + "/" + name;
    if (path == folder().path) continue;
    // A free lock: its program is gone (or is making it now, and will try
    // another name when this one has vanished).
    int fd = lock_folder(path);
    if (fd < 0) continue;
    remove_tree(path);
    ::close(fd);
    ++removed;
  }
  ::closedir(d);
  return removed;
}

bool working_folder_open(const std::string& installation_dir, std::string* error) {
  working_folder_close();
  const std::string dir = absolute_dir(installation_dir);
  const std::string root = dir + "/" + kWorkingFolders;
  const mode_t mode = folder_mode(dir);
  if (!make_folder(root, mode) && errno != EEXIST) {
    *error = "cannot make the working folders in " + root + ": " + std::strerror(errno);
    return false;
  }
  working_folders_clean(dir);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const uint32_t token = fresh_token();
    const std::string name = token_name(token);
    const std::string making = root + "/" + kMaking + name;
    const std::string path = root + "/" + name;
    if (!make_folder(making, folder_mode(root))) {
      if (errno == EEXIST) continue;
      *error = "cannot make a working folder in " + root + ": " + std::strerror(errno);
      return false;
    }
    int fd = lock_folder(making);
    if (fd < 0) continue;  // removed by another program's start meanwhile
    // A folder of that name already (a live program's, or a dead one's not yet
    // removed) keeps its name; this one tries another token.
    if (::renameat2(AT_FDCWD, making.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
      remove_tree(making);
      ::close(fd);
      continue;
    }
    Folder& f = folder();
    f.fd = fd;
    f.owner = ::getpid();
    f.token = token;
    f.path = path;
    f.relative = std::string(kWorkingFolders) + "/" + name + "/";
    return true;
  }
  *error = "cannot make a working folder in " + root;
  return false;
}

void working_folder_close() {
  Folder& f = folder();
  if (f.fd < 0) return;
  if (f.owner == ::getpid()) {
    remove_tree(f.path);
    ::close(f.fd);
  }
  f = Folder{};
}

const char* working_folder() { return folder().relative.c_str(); }

uint32_t working_folder_token() { return folder().token; }
