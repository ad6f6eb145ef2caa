// What every benchmark needs: a monotonic clock in seconds, the check that
// ends the run at the first failure and the answer to --help.
#pragma once
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "tools/usage.h"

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
