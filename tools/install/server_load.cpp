#include "tools/install/server_load.h"

#include <unistd.h>

#include <cerrno>

#include <iterator>
#include <vector>

#include "platform/engine/engine_codes.h"
#include "platform/engine/server_route.h"
#include "tools/table/table_names.h"

const char* const kInstallationSchemas[4] = {"ROOT", "SYSTEM", "CODE", "DATA"};

namespace {

// The installation's folders beside their schemas ("" is the root).
const char* const kFolders[4] = {"", "SYSTEM/", "CODE/", "DATA/"};

struct TableFile {
  std::string name;  // the table name as the engine takes it (dir/DATA/STORE)
  ServerTable t;
};

}  // namespace

short server_holds_installation(ServerSession& session, bool* holds) {
  return session.holds_tables({std::begin(kInstallationSchemas), std::end(kInstallationSchemas)}, holds);
}

short drop_server_installation(ServerSession& session) {
  return session.drop_schemas({std::begin(kInstallationSchemas), std::end(kInstallationSchemas)});
}

bool move_installation_to_server(const std::string& dir, const std::string& url, ServerSession& session,
                                 std::string* error) {
  std::vector<TableFile> files;
  engine_set_server(url.c_str(), dir.c_str());
  for (const char* folder : kFolders) {
    std::vector<std::string> names;
    (void)table_names_in(dir + "/" + folder, &names);  // a folder that is not there holds no table
    for (const std::string& name : names) {
      TableFile f;
      f.name = dir + "/" + folder + name;
      bool on_server = false;
      short rc = server_table_of(f.name.c_str(), &on_server, &f.t);
      if (rc != kEngineOk || !on_server) {
        engine_set_server("", "");
        *error = folder + name + " cannot be held on the server";
        return false;
      }
      files.push_back(std::move(f));
    }
  }
  engine_set_server("", "");
  size_t moved = 0;
  for (; moved < files.size(); ++moved) {
    size_t records = 0;
    short rc = session.move_table(files[moved].name + ".DB", files[moved].t, false, &records);
    if (rc != kEngineOk) {
      *error = files[moved].name + ": moving it onto the server failed with engine code " + std::to_string(rc);
      break;
    }
  }
  if (moved < files.size()) {
    drop_server_installation(session);
    return false;
  }
  // The server holds every table now: the files go, with their companions
  // (the engine is not running, so none of them is open).
  for (const TableFile& f : files)
    for (const char* suffix : {".DB", ".DB-wal", ".DB-shm"}) {
      std::string path = f.name + suffix;
      if (::unlink(path.c_str()) != 0 && errno != ENOENT && error->empty())
        *error = path + ": the table file could not be removed";
    }
  return error->empty();
}
