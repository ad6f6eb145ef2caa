/*
 * Opens output files through one function that picks the mode from the current directory and
 * applies it to the descriptor.
 */
#include "platform/dos/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

unsigned private_file_mode() {
  struct stat st;
  if (::stat(".", &st) == 0 && (st.st_mode & S_IWGRP)) return 0660;
  return 0600;
}

int private_file_open(const char* path, int flags) {
  const mode_t mode = static_cast<mode_t>(private_file_mode());
  int fd = ::open(path, flags | O_CREAT | O_CLOEXEC, mode);
  struct stat st;
  // open's mode is reduced by the umask and ignored for an existing file, so it is set again here;
  // devices and pipes keep theirs.
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) (void)::fchmod(fd, mode);
  return fd;
}

FILE* private_file_fopen(const char* path, const char* how) {
  const bool append = how && how[0] == 'a';
  int fd = private_file_open(path, O_WRONLY | (append ? O_APPEND : O_TRUNC));
  if (fd < 0) return nullptr;
  FILE* f = ::fdopen(fd, append ? "ab" : "wb");
  if (!f) ::close(fd);
  return f;
}

bool private_file_prepare(const char* path) {
  int fd = private_file_open(path, O_WRONLY | O_TRUNC);
  if (fd < 0) return false;
  return ::close(fd) == 0;
}
