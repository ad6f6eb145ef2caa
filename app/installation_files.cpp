#include "app/installation_files.h"

#include <sys/stat.h>

namespace {

bool is_file(const char* name) {
  struct stat st;
  return stat(name, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string missing_installation_file(bool tables_on_server) {
  // The settings (seeds, drives), the glyphs every text is drawn with, the
  // configuration of the table folders.
  for (const char* name : {"STOREDOC.INI", "DOT", "CONFIG.DB"}) {
    if (tables_on_server && std::string(name) == "CONFIG.DB") continue;
    if (!is_file(name)) return name;
  }
  return "";
}
