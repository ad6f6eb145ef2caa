// A user and mount namespace of the test's own, in which a child process may
// mount a tmpfs (a full disk, a write-protected medium) without being root.
#pragma once
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <string>

inline bool write_text(const char* path, const std::string& text) {
  int fd = ::open(path, O_WRONLY);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

// Only in a single-threaded process (a child after fork).
inline bool own_namespace() {
  uid_t uid = getuid();
  gid_t gid = getgid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  write_text("/proc/self/setgroups", "deny");
  return write_text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
         write_text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}
