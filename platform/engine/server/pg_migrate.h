// Moving a table file onto the server, checked record for record.
#pragma once
#include <string>

#include "platform/engine/server/pg_link.h"
#include "platform/engine/server_route.h"

// Copies the engine's table file at path (its .DB file) onto the server as t,
// fields, key, protection (salt and hash as they are) and every record in
// order, then reads the server's table back: 0 when every record came back
// equal and in the table's order, else the engine code of the failure and
// nothing left on the server (6 for a record that did not come back equal).
// An existing server table of that name is refused (83) unless replace.
short pg_migrate_table(const std::string& path, PgLink& link, const ServerTable& t, bool replace, size_t* records);
// Whether the server holds the table t.
short pg_server_has_table(PgLink& link, const ServerTable& t, bool* exists);
// Copies the server table t into the table file named name (a table name as
// the engine takes it, A:\OUT9703 included): the fields, key, protection
// (salt and hash) and every record in order. The file is built beside the
// target and moved into place, so the target is the old table or the whole
// copy; 83 when this program has the target open, 3 when another one does.
short pg_copy_to_file(PgLink& link, const ServerTable& t, const char* name, size_t* records);
