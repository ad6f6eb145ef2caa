/*
 * Runs a program by plain name and blocks until it ends. Built-in programs are tried first and run
 * as a function call inside this process, so they hide a file of the same name. Otherwise the
 * first runnable file found is spawned with this process's environment, and its exit status is
 * handed back.
 */
#include "platform/dos/program.h"

#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

extern char** environ;

namespace {

constexpr int kMaxBuiltins = 8;
constexpr size_t kMaxNameLength = 64;

struct Builtin {
  std::string name;
  DosBuiltinProgram program = nullptr;
};
// A slot is free when its program is null, whatever name it still holds; lookups skip it and a
// later registration reuses it. With all 8 slots taken, a new name is dropped without notice.
Builtin g_builtins[kMaxBuiltins];

Builtin* find_builtin(const char* name) {
  for (Builtin& b : g_builtins) {
    if (b.program && strcasecmp(b.name.c_str(), name) == 0) return &b;
  }
  return nullptr;
}

// Only a plain file name is searched: nothing that names another directory.
bool plain_name(const char* name) {
  if (!name || !*name) return false;
  size_t n = 0;
  for (const char* p = name; *p; ++p, ++n) {
    // n counts the characters before *p, so a name of 64 characters passes and the 65th fails it.
    if (*p == '/' || *p == '\\' || *p == ':' || n >= kMaxNameLength) return false;
  }
  return std::string(name) != "." && std::string(name) != "..";
}

bool runnable(const std::string& path) {
  struct stat st;
  // Directories carry execute permission too, so the regular-file test keeps them out.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The current directory first, then each directory of PATH in turn.
bool find_on_path(const char* name, std::string* found) {
  std::string here = std::string("./") + name;
  if (runnable(here)) {
    *found = here;
    return true;
  }
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string dirs = path;
  size_t start = 0;
  // "/bin:/usr/bin" gives end 4, then start 5 and end 13; start 14 is past the size and ends the
  // loop. Empty entries are skipped.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (!dir.empty()) {
      std::string candidate = dir + "/" + name;
      if (runnable(candidate)) {
        *found = candidate;
        return true;
      }
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

void dos_register_program(const char* name, DosBuiltinProgram program) {
  if (!plain_name(name)) return;
  if (Builtin* b = find_builtin(name)) {
    b->program = program;
    return;
  }
  if (!program) return;
  for (Builtin& b : g_builtins) {
    if (!b.program) {
      b.name = name;
      b.program = program;
      return;
    }
  }
}

int dos_run_program(const char* name) {
  if (!plain_name(name)) return -1;
  if (Builtin* b = find_builtin(name)) {
    b->program();
    return 0;
  }
  std::string path;
  if (!find_on_path(name, &path)) return -1;
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t child;
  if (posix_spawn(&child, path.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  // A signal may interrupt the wait while the child still runs, so EINTR waits again.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child ended by a signal has no exit status and also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
