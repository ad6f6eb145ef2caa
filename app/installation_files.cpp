/*
 * Looks names up relative to the current directory, so the caller must enter the installation
 * first; directories do not count.
 */
#include "app/installation_files.h"

#include <sys/stat.h>

namespace {

bool is_file(const char* name) {
  struct stat st;
  return stat(name, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string missing_installation_file(bool tables_on_server) {
  if (!is_file("STOREDOC.INI")) return "STOREDOC.INI";
  if (!tables_on_server && !is_file("CONFIG.DB")) return "CONFIG.DB";
  return "";
}
