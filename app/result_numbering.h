// Results of a run go on after those an earlier run left in the same folder:
// query-0003.csv there makes this run's first query query-0004.csv.
#pragma once
#include <dirent.h>

#include <cctype>
#include <cstdlib>
#include <string>

// One more than the highest N of the files PREFIX-N SUFFIX in dir (N of four
// digits or more), 0 when there is none.
inline unsigned next_result_number(const std::string& dir, const std::string& prefix, const std::string& suffix) {
  unsigned next = 0;
  DIR* d = opendir(dir.c_str());
  if (!d) return 0;
  const std::string start = prefix + "-";
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() < start.size() + 4 + suffix.size() || name.compare(0, start.size(), start) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const std::string digits = name.substr(start.size(), name.size() - start.size() - suffix.size());
    bool all_digits = digits.size() <= 9;
    for (char c : digits) all_digits = all_digits && std::isdigit(static_cast<unsigned char>(c));
    if (!all_digits) continue;
    const unsigned n = static_cast<unsigned>(std::strtoul(digits.c_str(), nullptr, 10));
    if (n + 1 > next) next = n + 1;
  }
  closedir(d);
  return next;
}
