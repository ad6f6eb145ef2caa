// The table server as the programs and tools outside the engine see it: the
// setting (server_route.h) and a session of their own with the server, for
// what happens beside the engine's own connections - looking whether it
// answers, installing, moving tables onto it.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/server_route.h"

class PgLink;

// The URL as it may be shown or logged: scheme, host, port and database, no
// password and no query options.
std::string server_printable_url(const std::string& url);
// url with its database replaced by dbname (the rest, options too, kept).
std::string server_url_with_database(const std::string& url, const std::string& dbname);

// The name every later connection gives the server as its application_name
// (what pg_stat_activity shows): "storedoc" until set; the server keeps 63
// bytes, so a longer one is cut between characters.
void server_set_application_name(const std::string& name);

class ServerSession {
 public:
  ServerSession();
  ~ServerSession();
  ServerSession(const ServerSession&) = delete;
  ServerSession& operator=(const ServerSession&) = delete;

  // Logs in; lock_ms is the session's lock timeout. 0 or the engine code.
  short open(const std::string& url, int lock_ms);
  // The server's message of the last failure (empty when it said nothing).
  const std::string& last_error() const;

  // Whether any of the schemas holds a table of the engine.
  short holds_tables(const std::vector<std::string>& schemas, bool* holds);
  // The engine's tables in a schema.
  short table_names(const std::string& schema, std::vector<std::string>* names);
  // Drops the schemas with every table in them, in one transaction.
  short drop_schemas(const std::vector<std::string>& schemas);
  short has_table(const ServerTable& t, bool* exists);
  // Copies the table file at path onto the server as t, reads it back and
  // compares every record (*records of them); replace drops a t already there.
  short move_table(const std::string& path, const ServerTable& t, bool replace, size_t* records);

 private:
  std::unique_ptr<PgLink> link_;
};
