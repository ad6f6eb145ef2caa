/*
 * Lists a folder's table files, sorted because readdir promises no order.
 */
#include "tools/table/table_names.h"

#include <dirent.h>

#include <algorithm>

bool table_names_in(const std::string& folder, std::vector<std::string>* names) {
  names->clear();
  DIR* d = opendir(folder.c_str());
  if (!d) return false;
  while (dirent* e = readdir(d)) {
    const std::string file = e->d_name;
    // The size test leaves out a bare .DB, whose table name would be empty.
    if (file.size() > 3 && file.compare(file.size() - 3, 3, ".DB") == 0)
      names->push_back(file.substr(0, file.size() - 3));
  }
  closedir(d);
  std::sort(names->begin(), names->end());
  return true;
}
