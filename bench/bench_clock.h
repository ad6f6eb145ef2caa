// What every benchmark needs: a monotonic clock in seconds, the check that
// ends the run at the first failure and the answer to --help.
#pragma once
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

inline double now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// Ends the run with "<program>: <what> failed" unless ok.
inline void check_or_exit(bool ok, const char* program, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "%s: %s failed\n", program, what);
    std::exit(1);
  }
}

// Asked for with --help or -h alone, the usage is an answer: on standard
// output, and the run ends with 0. True when it was asked for.
inline bool usage_asked(int argc, char** argv, const char* usage) {
  if (argc != 2 || (std::strcmp(argv[1], "--help") != 0 && std::strcmp(argv[1], "-h") != 0)) return false;
  std::fputs(usage, stdout);
  return true;
}
