// The tables of an installation on the server. Each folder is a schema; in it
// every table is a server table with one typed column per field ("f1".."fn":
// field names are the system's own bytes and live in the metadata), an
// identity column "__seq__" in insertion order, and for a keyed table the key
// column unique with NULLS NOT DISTINCT: a blank key is a NULL, allowed once,
// and sorts first. The schema's "__fields__" and "__meta__" tables hold the
// field names and types, whether the table is keyed, and a protected table's
// salt and salted hash.
//   A nnn -> bytea (exact bytes, compared by their bytes), N and $ -> double
//   precision, S -> smallint, D -> integer (day number); blank -> NULL.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/engine_state.h"
#include "platform/engine/server/pg_link.h"
#include "platform/engine/server_route.h"

// The quoted name of a server table ("schema"."table").
std::string pg_table_name(const ServerTable& t);
// The column type of a field.
const char* pg_column_type(const FieldDef& f);
// Creates the schema and its metadata tables when they are missing.
short pg_ensure_schema(PgLink& link, const std::string& schema);
// Creates (or replaces) a table in one transaction of its own; 3 when another
// program holds it open.
short pg_create_table(PgLink& link, const ServerTable& t, const std::vector<FieldDef>& fields, bool keyed);
short pg_table_exists(PgLink& link, const ServerTable& t, bool* exists);
// 120 when the table is not there.
short pg_read_schema(PgLink& link, const ServerTable& t, Schema* schema);
// 3 when another program holds it open.
short pg_drop_table(PgLink& link, const ServerTable& t);
// The steps of pg_create_table inside a transaction the caller runs (the
// schema made already).
short pg_create_table_steps(PgLink& link, const ServerTable& t, const std::vector<FieldDef>& fields, bool keyed);
// "SCHEMA.TABLE": the name of a table in its change notices and locks. Every
// program holding a table open has the shared session lock on
// hashtextextended(name, 1); whoever replaces or drops it takes that lock
// exclusively without waiting (3 when another program has it open), inside
// the transaction that does it. Every change takes hashtextextended(name, 0)
// for its transaction (the table's write lock, see pg_ensure_schema).
std::string pg_lock_name(const ServerTable& t);
short pg_claim_table(PgLink& link, const ServerTable& t);
