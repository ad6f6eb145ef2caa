// The answer of every tool and benchmark to --help.
#pragma once
#include <cstdio>
#include <cstring>

// Asked for with --help or -h alone, the usage is an answer: on standard
// output, and the run ends with 0. True when it was asked for.
inline bool usage_asked(int argc, char** argv, const char* usage) {
  if (argc != 2 || (std::strcmp(argv[1], "--help") != 0 && std::strcmp(argv[1], "-h") != 0)) return false;
  std::fputs(usage, stdout);
  return true;
}
