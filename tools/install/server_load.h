// An installation whose tables live on a PostgreSQL server: the tables are
// built as files first, then each is moved onto the server, read back and
// compared record for record, and only then are the files removed, so the
// server holds the only copy.
#pragma once
#include <string>

#include "platform/engine/server_session.h"

// The server schemas of an installation's folders: the root, SYSTEM, CODE, DATA.
extern const char* const kInstallationSchemas[4];

// Whether the server holds tables of an installation (in any of its schemas);
// the engine code of a failure, else 0.
short server_holds_installation(ServerSession& session, bool* holds);
// Drops the installation's schemas with every table in them, in one transaction.
short drop_server_installation(ServerSession& session);
// Moves every table file of the installation in dir (its own folder, SYSTEM/,
// CODE/, DATA/) onto the server at url and removes the files. The engine must
// not be running. False with the reason in *error; what was moved is dropped
// again and the files stay.
bool move_installation_to_server(const std::string& dir, const std::string& url, ServerSession& session,
                                 std::string* error);
