// A fuzz target's own folder for the files it makes: fresh for each process,
// under the folder scripts/fuzz.sh makes for one run and removes after it
// (STOREDOC_FUZZ_DIR), else under TMPDIR or /tmp. AFL++ ends its targets with
// a kill, so the run's folder, not the target, is what cleans up; a target run
// by hand on one input removes its own at exit.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

inline char g_scratch_dir[4096];

inline void remove_scratch_dir() {
  std::error_code ignored;
  std::filesystem::remove_all(g_scratch_dir, ignored);
}

// Makes the folder and enters it; false when neither works.
inline bool enter_scratch_dir(const char* tag) {
  const char* base = std::getenv("STOREDOC_FUZZ_DIR");
  if (!base || !*base) base = std::getenv("TMPDIR");
  if (!base || !*base) base = "/tmp";
  const int n = std::snprintf(g_scratch_dir, sizeof g_scratch_dir, "%s/%s-XXXXXX", base, tag);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof g_scratch_dir) return false;
  if (!mkdtemp(g_scratch_dir) || chdir(g_scratch_dir) != 0) return false;
  std::atexit(remove_scratch_dir);
  return true;
}
