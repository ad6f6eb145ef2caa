// The engine's calls on tables that live on the server (server_route.h): the
// same contract as for table files, through two connections per program
// (opened at the first call on a server table, closed by engine_exit: one
// reads, the other listens and writes, also a unit of work's), and one of its
// own for each table in bulk work.
// Every call first takes in the change notices the server has sent without
// asking for them (no round trip): a table another desk changed is looked at
// again, as a table file after another program's commit.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/backend.h"
#include "platform/engine/engine_state.h"
#include "platform/engine/row_source.h"
#include "platform/engine/server/pg_link.h"
#include "platform/engine/server_route.h"

struct PgTable {
  ServerTable name;
  std::string quoted;  // "SCHEMA"."TABLE"
  // The name as the statements on the table write it: with the table's layout
  // in a comment, so that a table made again with other fields has statements
  // of its own on the server (a kept statement's result types never change).
  std::string from;
  std::string notice;      // SCHEMA.TABLE
  PgLink* link = nullptr;  // the program's, the unit's, or the table's bulk work's
  std::unique_ptr<PgLink> bulk_link;
  bool stale = false;    // changed elsewhere: looked at again at the next call
  uint64_t session = 0;  // the main link's session when last looked at
  // Statements, by their text (each prepared on the server at its first use).
  std::string cols, order, order_type;
  std::string sql_row, sql_all, sql_from, sql_after, sql_nonblank, sql_before, sql_last, sql_count, sql_keys,
      sql_insert, sql_update, sql_delete, sql_key_taken, sql_blank, sql_equal;
};

// The rows of a server table as the moves read them (row_source.h): one
// statement a read, each a round trip, so that every read takes a batch
// (pg_cursor.cpp, pg_search.cpp).
const RowSource& server_rows();

// A table on the server open: the shared part, and the server's own.
struct PgOpenTable : Table {
  PgOpenTable() { source = &server_rows(); }
  std::unique_ptr<PgTable> server;
};

// The server table of a handle, or null (none open, or a table file).
PgOpenTable* pg_table_of(TableHandle handle);
// An open table of the list, or null when it is not on the server.
PgOpenTable* as_server(const std::unique_ptr<Table>& t);

// The identity of a server table among the open tables ("pg:SCHEMA.TABLE":
// never the identity of a file).
std::string pg_identity(const ServerTable& t);
// Whether the call on this name goes to the server: true with *code 0 and *t
// set, or true with the code of a name the server cannot take; false for a
// table file.
bool pg_route(const char* name, ServerTable* t, short* code);

// In a forked child: forgets the parent's connections (without closing them:
// they are the parent's sessions) before anything would use them.
void pg_check_fork();
// The program's connection to the server, opened at the first use; null with
// *code when the server cannot be reached.
PgLink* pg_main_link(short* code);
// The connection that listens for the change notices (opened with the main
// one): a unit's transaction runs on it.
PgLink* pg_writer_link(short* code);
// Where a record of a table on table_link is written: the writer for the
// main connection outside a unit (so that the commit's notice reaches a
// session that listens already), else table_link.
PgLink& pg_record_write_link(PgLink& table_link);
// A spare connection for bulk work (kept for the next once given back).
std::unique_ptr<PgLink> pg_take_link(short* code);
void pg_give_back(std::unique_ptr<PgLink> link);
// Takes in the change notices; every table named in one is looked at again.
void pg_drain();
// Marks the other open handles of a table as changed (after a write of ours).
void pg_touch_others(const PgOpenTable& t);
// The program's desk schema (pg_desk.cpp): its lock taken on the main
// connection at every login (the first also drops the schemas of programs
// that are gone), and the schema dropped at the end.
void pg_hold_desk(PgLink& main);
void pg_drop_desk(PgLink& main);

// The cursor (pg_cursor.cpp).
short pg_sync(PgOpenTable& t);
short pg_reload(PgOpenTable& t);
short pg_cursor_open(PgOpenTable& t);
void pg_prepare_sql(PgOpenTable& t);
// Rows into the read-ahead in table order: from e on, after e (after), or
// from the start (no e).
short pg_rows(PgOpenTable& t, const KeyEntry* e, bool after, size_t limit, bool* any);

// Searches (pg_search.cpp): the first record whose field is equal to value
// (kind 0) or greater (kind 1), from the start of the table or after the
// current record; the record of just that key. Each as the only row read ahead.
short pg_search_rows(PgOpenTable& t, FieldHandle field, const FieldValue& value, int kind, bool after_current,
                     bool* found);
short pg_key_equal(PgOpenTable& t, const KeyValue& key, KeyEntry* e, bool* found);
// The order value of an entry as a parameter: its key, or its __seq__.
PgParam pg_order_param(const PgOpenTable& t, const KeyEntry& e);

// Rows of a result (__seq__, then the fields) into the read-ahead; rank is the
// number less one of the first row when the index is built (kPgFindRank: look
// it up).
constexpr size_t kPgFindRank = static_cast<size_t>(-2);
short pg_take_rows(PgOpenTable& t, const PgResult& r, size_t rank);

// Copies onto the server (pg_migrate.cpp): the schema and every record of the
// table file at path, in the table's order (the password is not checked
// here); and records written into a server table created inside the
// transaction under way, many records to a statement.
short pg_read_file_table(const std::string& path, Schema* schema, std::vector<std::vector<FieldValue>>* records);
short pg_insert_records(PgLink& link, const ServerTable& t, const Schema& schema,
                        const std::vector<std::vector<FieldValue>>& records);

// Units of work on server tables (pg_unit.cpp).
bool pg_unit_active();
// A write of the unit failed: the server gave the unit's transaction up.
void pg_unit_failed(short code);
// After fork: the child forgets the parent's unit without touching its connection.
void pg_unit_forget();
// The unit's link when the table of that identity belongs to the unit under way.
PgLink* pg_unit_link_of(const std::string& identity);
