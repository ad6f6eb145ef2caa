// The choice of backend per table name: inside the installation and with a
// server set, the server; else the table's own file.
#include "platform/engine/server_route.h"

#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <unordered_map>

#include "platform/engine/engine_codes.h"
#include "platform/engine/engine_state.h"

namespace {

struct Route {
  std::string url;
  std::string root;  // canonical installation directory, no trailing slash
  // Names already found on the server, from the working directory of then:
  // a unit of work names its tables at every begin, and finding a name's
  // folder asks the file system several times.
  std::unordered_map<std::string, ServerTable> found;
  std::string found_in;
};

constexpr size_t kFoundMax = 256;

Route& route() {
  static Route r;
  return r;
}

std::string canonical(const std::string& dir) {
  char real[PATH_MAX];
  if (!::realpath(dir.empty() ? "." : dir.c_str(), real)) return std::string();
  return real;
}

// "WORK/<8 hex digits>", upper-cased already.
bool is_working_folder(const std::string& folder) {
  const std::string prefix = "WORK/";
  if (folder.size() != prefix.size() + 8 || folder.compare(0, prefix.size(), prefix) != 0) return false;
  for (size_t i = prefix.size(); i < folder.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(folder[i]))) return false;
  return true;
}

}  // namespace

std::string desk_schema_of(const std::string& token) { return kDeskSchemaPrefix + token; }

void engine_set_server(const char* url, const char* installation_dir) {
  route().url = url ? url : "";
  route().root = route().url.empty() ? std::string() : canonical(installation_dir ? installation_dir : "");
  route().found.clear();
}

const std::string& engine_server_url() { return route().url; }

short server_table_of(const char* name, bool* on_server, ServerTable* out) {
  *on_server = false;
  Route& r = route();
  char cwd[PATH_MAX];
  const bool here = !r.url.empty() && name && ::getcwd(cwd, sizeof cwd);
  if (here) {
    if (r.found_in != cwd) {
      r.found.clear();
      r.found_in = cwd;
    }
    auto it = r.found.find(name);
    if (it != r.found.end()) {
      *on_server = true;
      *out = it->second;
      return kEngineOk;
    }
  }
  std::string path, identity;
  short rc = table_path(name, &path, &identity);
  if (rc != kEngineOk) return rc;
  if (route().url.empty() || route().root.empty()) return kEngineOk;
  // identity is <canonical directory>/<NAME>.DB (or the plain path when the
  // directory does not exist, which then is no folder of the installation).
  size_t slash = identity.rfind('/');
  if (slash == std::string::npos || identity.empty() || identity[0] != '/') return kEngineOk;
  std::string dir = identity.substr(0, slash);
  std::string base = identity.substr(slash + 1, identity.size() - slash - 1 - 3);  // without ".DB"
  const std::string& root = route().root;
  std::string folder;
  if (dir == root) {
    folder = "ROOT";
  } else if (dir.size() > root.size() && dir.compare(0, root.size(), root) == 0 && dir[root.size()] == '/') {
    folder = dir.substr(root.size() + 1);
    for (char& c : folder)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Only the installation's own folders: FLOPPY/ and the like are the
    // mapped drives of backups, which stay files to be carried away. A
    // program's working folder has a schema of that program's own.
    if (is_working_folder(folder))
      folder = desk_schema_of(folder.substr(folder.size() - 8));
    else if (folder != "SYSTEM" && folder != "CODE" && folder != "DATA")
      return kEngineOk;
  } else {
    return kEngineOk;
  }
  // Names on the server are identifiers of its own encoding: plain ASCII.
  if (base.size() > 63) return kEngineBadTableName;
  for (unsigned char c : base + folder)
    if (c >= 0x80) return kEngineBadTableName;
  *on_server = true;
  out->schema = folder;
  out->table = base;
  if (here) {
    if (r.found.size() >= kFoundMax) r.found.clear();
    r.found.emplace(name, *out);
  }
  return kEngineOk;
}
