// Which backend holds a table. Without a server every table is a file of its
// own (SQLite). With a server set (the settings' "server=postgresql://..." or
// the host option --server), the tables inside the installation directory live
// on the server, one schema per folder of the installation ("SYSTEM", "CODE",
// "DATA"; the installation's own folder is "ROOT"). Names outside those - a
// backup on a mapped drive, A:\OUT9703, even when the drive is a folder of the
// installation (FLOPPY/) - stay files, so a backup can be carried away. A
// running program's working folder (WORK/<token>/) has a schema of its own,
// "DESK_<token>" (pg_desk.cpp keeps its life).
#pragma once
#include <cstdint>
#include <string>

// url empty or null: no server. installation_dir: the folder whose tables the
// server holds (empty: the current directory). The URL is kept, never logged.
void engine_set_server(const char* url, const char* installation_dir);
const std::string& engine_server_url();
// After a call that gave 126: when that call lost the connection to the server
// or could not log in again, the server as it may be shown - host, port and
// database, no user name or password; else empty.
std::string engine_lost_server_name();

constexpr const char* kDeskSchemaPrefix = "DESK_";
// The schema of the working folder of that token (8 hex digits).
std::string desk_schema_of(const std::string& token);
// The running program's token (0: none). The program's main connection holds
// a session lock of it for the program's life; at its first login the
// program drops the desk schemas whose lock is free (their programs are
// gone), and at engine_exit its own.
void engine_set_desk(uint32_t token);

struct ServerTable {
  std::string schema;  // folder inside the installation, upper-cased; "ROOT"
  std::string table;   // final component, upper-cased
};

// 0 and *on_server 0 or 1 (with *out filled), or 99 for a bad name, or a name
// the server cannot hold (its final component must be plain ASCII).
short server_table_of(const char* name, bool* on_server, ServerTable* out);
