#include "tools/install/server_load.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <vector>

#include "platform/engine/engine_codes.h"
#include "platform/engine/engine_state.h"
#include "platform/engine/server/pg_migrate.h"
#include "platform/engine/server_route.h"

const char* const kInstallationSchemas[4] = {"ROOT", "SYSTEM", "CODE", "DATA"};

namespace {

// The installation's folders beside their schemas ("" is the root).
const char* const kFolders[4] = {"", "SYSTEM/", "CODE/", "DATA/"};

struct TableFile {
  std::string name;  // the table name as the engine takes it (dir/DATA/STORE)
  ServerTable t;
};

std::vector<std::string> table_names_in(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string file = e->d_name;
      if (file.size() > 3 && file.compare(file.size() - 3, 3, ".DB") == 0) names.push_back(file.substr(0, file.size() - 3));
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

short server_holds_installation(PgLink& link, bool* holds) {
  *holds = false;
  PgResult r;
  short rc = link.exec(
      "SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname IN ($1, $2, $3, $4) AND "
      "tablename NOT IN ('__fields__', '__meta__')",
      {PgParam::text(kInstallationSchemas[0]), PgParam::text(kInstallationSchemas[1]),
       PgParam::text(kInstallationSchemas[2]), PgParam::text(kInstallationSchemas[3])},
      &r, kEngineFileBusy);
  if (rc != kEngineOk) return rc;
  *holds = r.rows() == 1 && r.text(0, 0) != "0";
  return kEngineOk;
}

short drop_server_installation(PgLink& link) {
  short rc = link.exec("BEGIN", kEngineFileBusy);
  for (const char* schema : kInstallationSchemas) {
    if (rc != kEngineOk) break;
    rc = link.exec("DROP SCHEMA IF EXISTS " + quote_identifier(schema) + " CASCADE", kEngineFileBusy);
  }
  if (rc != kEngineOk) {
    link.exec("ROLLBACK", kEngineFileBusy);
    return rc;
  }
  return link.exec("COMMIT", kEngineFileBusy);
}

bool move_installation_to_server(const std::string& dir, const std::string& url, PgLink& link,
                                 std::string* error) {
  std::vector<TableFile> files;
  engine_set_server(url.c_str(), dir.c_str());
  for (const char* folder : kFolders) {
    for (const std::string& name : table_names_in(dir + "/" + folder)) {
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
    short rc = pg_migrate_table(files[moved].name + ".DB", link, files[moved].t, false, &records);
    if (rc != kEngineOk) {
      *error = files[moved].name + ": moving it onto the server failed with engine code " + std::to_string(rc);
      break;
    }
  }
  if (moved < files.size()) {
    drop_server_installation(link);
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
