// Units of work over tables on the server: one server transaction on the
// program's writer connection. Its begin takes each table's write lock (the
// lock every change of the table takes through its trigger) in the order of
// the tables' names, so two desks never wait for each other crosswise, and
// so every read inside the unit sees the tables as they are until the commit;
// and it tells the other desks of each of its tables, which its commit sends.
#include <algorithm>

#include "platform/engine/engine_codes.h"
#include "platform/engine/server/pg_engine.h"
#include "platform/engine/server/pg_schema.h"

namespace {

struct PgUnit {
  PgLink* link = nullptr;  // the writer
  std::vector<std::string> identities;
  short error = 0;  // a failed write: the server gave the transaction up
};

std::unique_ptr<PgUnit>& unit() {
  static std::unique_ptr<PgUnit> u;
  return u;
}

// The tables of the unit go back to the program's connection; after an
// abandon (or a failed commit) they are looked at again.
void end_unit(bool changed_back) {
  short code = kEngineOk;
  PgLink* main = pg_main_link(&code);
  for (auto& slot : engine_state().tables)
    if (PgOpenTable* t = as_server(slot))
      if (t && t->server && t->unit_member >= 0) {
        t->unit_member = -1;
        t->server->link = main;
        if (changed_back) t->server->stale = true;
      }
  unit().reset();
}

}  // namespace

bool pg_unit_active() {
  pg_check_fork();
  return unit() != nullptr;
}

PgLink* pg_unit_link_of(const std::string& identity) {
  PgUnit* u = unit().get();
  if (!u) return nullptr;
  return std::find(u->identities.begin(), u->identities.end(), identity) != u->identities.end() ? u->link : nullptr;
}

void pg_unit_forget() { unit().reset(); }  // the writer is forgotten with the other connections

void pg_unit_failed(short code) {
  if (unit() && !unit()->error) unit()->error = code;
}

static short pg_begin_unit(const std::vector<ServerTable>& tables) {
  std::vector<ServerTable> sorted = tables;
  std::sort(sorted.begin(), sorted.end(),
            [](const ServerTable& a, const ServerTable& b) { return pg_lock_name(a) < pg_lock_name(b); });
  sorted.erase(
      std::unique(sorted.begin(), sorted.end(),
                  [](const ServerTable& a, const ServerTable& b) { return pg_lock_name(a) == pg_lock_name(b); }),
      sorted.end());
  auto u = std::make_unique<PgUnit>();
  for (const ServerTable& t : sorted) u->identities.push_back(pg_identity(t));
  // A table of ours in bulk work holds its own write lock.
  for (auto& slot : engine_state().tables)
    if (PgOpenTable* t = as_server(slot))
      if (t && t->server && t->bulk &&
          std::find(u->identities.begin(), u->identities.end(), t->identity) != u->identities.end())
        return kEngineTableOpen;
  short code = kEngineOk;
  u->link = pg_writer_link(&code);
  if (!u->link) return code;
  // The transaction and every lock in one round trip, in order; with each
  // table's password (salt and 32-byte hash together, empty when it has none;
  // null when the table is not there).
  std::string sql = "SELECT ";
  std::vector<PgParam> params;
  for (size_t i = 0; i < sorted.size(); ++i) {
    std::string lock = "$" + std::to_string(params.size() + 1), table = "$" + std::to_string(params.size() + 2);
    params.push_back(PgParam::text(pg_lock_name(sorted[i])));
    params.push_back(PgParam::text(sorted[i].table));
    std::string meta = quote_identifier(sorted[i].schema) + ".\"__meta__\" WHERE table_name = " + table + "::text";
    sql += (i ? ", " : "") + std::string("pg_advisory_xact_lock(hashtextextended(") + lock +
           "::text, 0))::text, (SELECT coalesce(salt || hash, '\\x'::bytea) FROM " + meta + ")";
  }
  // Inside the unit the tables' triggers are left out: its locks are held
  // already, and the other desks are told of every table of the unit here
  // (a notice goes out at the commit, none after a rollback).
  sql += ", set_config('storedoc.unit', 'on', true)";
  for (const ServerTable& t : sorted) {
    params.push_back(PgParam::text(pg_lock_name(t)));
    sql += ", pg_notify('storedoc', $" + std::to_string(params.size()) + "::text)::text";
  }
  PgResult r;
  code = u->link->begin_with(sql, params, &r, kEngineTableBusy);
  for (size_t i = 0; !code && i < sorted.size(); ++i) {
    int col = static_cast<int>(2 * i);
    Schema schema;
    std::string both;
    if (r.is_null(0, col + 1)) {
      code = kEngineTableNotFound;
    } else if (!pg_bytes_of(r.text(0, col + 1), &both) || (!both.empty() && both.size() <= 32)) {
      code = kEngineTableCorrupt;
    } else {
      if (!both.empty()) {
        schema.salt = both.substr(0, both.size() - 32);
        schema.hash = both.substr(both.size() - 32);
      }
      code = check_password(schema);
    }
  }
  if (code) {
    u->link->exec("ROLLBACK", kEngineTableBusy);
    return code;
  }
  unit() = std::move(u);
  // The open tables of the unit read and write through its transaction from now on.
  for (auto& slot : engine_state().tables)
    if (PgOpenTable* t = as_server(slot))
      if (t && t->server && pg_unit_link_of(t->identity)) {
        t->unit_member = 0;
        t->server->link = unit()->link;
        t->server->stale = true;
      }
  return kEngineOk;
}

static short pg_abandon_unit() {
  if (!unit()) return kEngineInvalidArgument;
  unit()->link->exec("ROLLBACK", kEngineTableBusy);
  end_unit(true);
  return kEngineOk;
}

static short pg_commit_unit() {
  if (!unit()) return kEngineInvalidArgument;
  PgLink& link = *unit()->link;
  short code = unit()->error;
  for (auto& slot : engine_state().tables)
    if (PgOpenTable* t = as_server(slot))
      if (!code && t && t->server && t->unit_member >= 0 && t->bulk_error) code = t->bulk_error;
  if (!code && link.in_failed_transaction()) code = kEngineHardwareError;
  if (code) {
    link.exec("ROLLBACK", kEngineTableBusy);
    end_unit(true);
    return code;
  }
  code = link.exec("COMMIT", kEngineTableBusy);
  end_unit(code != kEngineOk);
  return code;
}

void server_unit_ops(EngineBackend& b) {
  b.begin_unit = [](const TableName* names, short count) {
    std::vector<ServerTable> tables;
    for (short i = 0; i < count; ++i) tables.push_back(names[i].server);
    return pg_begin_unit(tables);
  };
  b.commit_unit = pg_commit_unit;
  b.abandon_unit = pg_abandon_unit;
  b.unit_active = pg_unit_active;
}
