// Whole-table operations on the server: open and close (with the shared lock
// that tells other desks the table is held open), create, delete, empty,
// protect, copy across the backends, and bulk work.
#include <algorithm>
#include <cstring>

#include "platform/engine/cursor_moves.h"
#include "platform/engine/engine_codes.h"
#include "platform/engine/server/pg_engine.h"
#include "platform/engine/server/pg_migrate.h"
#include "platform/engine/server/pg_schema.h"
#include "platform/engine/server/pg_values.h"
#include "platform/engine/table_transfer.h"

namespace {

// Lets the table go; its answer is taken with the next statement's.
void unlock_open(PgLink& link, const ServerTable& name) {
  link.send_only("SELECT pg_advisory_unlock_shared(hashtextextended($1, 1))", {PgParam::text(pg_lock_name(name))});
}

// Whether this program has the table open or in its unit (83 for the
// operations that replace or remove a table).
bool open_here(const ServerTable& name) {
  std::string id = pg_identity(name);
  return table_is_open(id) || pg_unit_link_of(id) != nullptr;
}

// The schema of an existing table, its password checked; 120 when it is not there.
short existing(PgLink& link, const ServerTable& name, Schema* schema) {
  short code = pg_read_schema(link, name, schema);
  if (code) return code;
  return check_password(*schema);
}

// A protected table that exists may only be replaced with its password.
short may_replace(PgLink& link, const ServerTable& name) {
  Schema schema;
  short code = existing(link, name, &schema);
  return code == kEngineNoAccess || code == kEngineFileBusy || code == kEngineHardwareError ? code : kEngineOk;
}

// Runs work inside one transaction of link: committed when it gives 0.
template <class Work>
short in_transaction(PgLink& link, Work work) {
  short code = link.exec("BEGIN", kEngineFileBusy);
  if (code) return code;
  code = work();
  if (!code && link.in_failed_transaction()) code = kEngineHardwareError;
  if (code) {
    link.exec("ROLLBACK", kEngineFileBusy);
    return code;
  }
  return link.exec("COMMIT", kEngineFileBusy);
}

short set_protection(PgLink& link, const ServerTable& t, const Schema& schema) {
  if (schema.hash.empty()) return kEngineOk;
  return link.exec(
      "UPDATE " + quote_identifier(t.schema) + ".\"__meta__\" SET salt = $2, hash = $3 WHERE table_name = $1",
      {PgParam::text(t.table), PgParam::bytes(schema.salt), PgParam::bytes(schema.hash)}, nullptr, kEngineFileBusy);
}

// The connection for a whole-table change (create over, delete, empty,
// protect) of a table this program does not hold open: 83 when it does.
short link_for_change(const ServerTable& name, PgLink** main) {
  if (open_here(name)) return kEngineTableOpen;
  short code = kEngineOk;
  *main = pg_main_link(&code);
  return *main ? kEngineOk : code;
}

// As link_for_change, for a change of an existing table (its password checked).
short link_for_existing(const ServerTable& name, PgLink** main) {
  short code = link_for_change(name, main);
  if (code) return code;
  Schema schema;
  return existing(**main, name, &schema);
}

// A protected table file that exists may only be replaced with its password.
short may_replace_file(const char* name) {
  std::string path, identity;
  short code = table_path(name, &path, &identity);
  if (code || !file_exists(path)) return code;
  Schema schema;
  if (read_table_file_schema(path, &schema) != kEngineOk) return kEngineOk;  // a damaged file may be replaced
  return check_password(schema);
}

}  // namespace

namespace {

// The tables' layouts as last opened, by identity: a table opened again sends
// its first rows' statement together with the statement that reads (and
// checks) its layout.
std::vector<std::pair<std::string, Schema>>& known_layouts() {
  static std::vector<std::pair<std::string, Schema>> known;
  return known;
}

const Schema* known_layout(const std::string& identity) {
  for (auto& k : known_layouts())
    if (k.first == identity) return &k.second;
  return nullptr;
}

void remember_layout(const std::string& identity, const Schema& schema) {
  for (auto& k : known_layouts())
    if (k.first == identity) {
      k.second = schema;
      return;
    }
  if (known_layouts().size() >= kMaxTables) known_layouts().erase(known_layouts().begin());
  known_layouts().emplace_back(identity, schema);
}

bool same_layout(const Schema& a, const Schema& b) {
  if (a.keyed != b.keyed || a.salt != b.salt || a.hash != b.hash || a.fields.size() != b.fields.size()) return false;
  for (size_t i = 0; i < a.fields.size(); ++i)
    if (a.fields[i].name != b.fields[i].name || a.fields[i].type != b.fields[i].type) return false;
  return true;
}

// The layout from the open statement's result; 120 when the table is not there.
short layout_of(const PgResult& r, Schema* schema) {
  *schema = Schema{};
  bool has_meta = false;
  for (int row = 0; row < r.rows(); ++row) {
    std::string part = r.text(row, 0);
    if (part == "1") {
      has_meta = true;
      schema->keyed = r.text(row, 4) == "t";
      if ((!r.is_null(row, 5) && !pg_bytes_of(r.text(row, 5), &schema->salt)) ||
          (!r.is_null(row, 6) && !pg_bytes_of(r.text(row, 6), &schema->hash)))
        return kEngineTableCorrupt;
    } else if (part == "2") {
      FieldDef f;
      if (!pg_bytes_of(r.text(row, 2), &f.name) || !field_type_valid(r.text(row, 3).c_str(), &f))
        return kEngineTableCorrupt;
      schema->fields.push_back(std::move(f));
    }
  }
  if (!has_meta) return kEngineTableNotFound;
  return schema->fields.empty() ? kEngineTableCorrupt : kEngineOk;
}

}  // namespace

static short pg_table_open(const ServerTable& name, TableHandle* out) {
  auto& s = engine_state();
  short code = kEngineOk;
  PgLink* main = pg_main_link(&code);
  if (!main) return code;
  pg_drain();
  size_t slot = 0;
  while (slot < s.tables.size() && s.tables[slot]) ++slot;
  if (slot >= kMaxTables) return kEngineNoTableHandle;
  auto t = std::make_unique<PgOpenTable>();
  t->backend = &server_backend();
  t->identity = pg_identity(name);
  t->server.reset(new PgTable);
  PgTable& p = *t->server;
  p.name = name;
  p.quoted = pg_table_name(name);
  p.notice = pg_lock_name(name);
  p.session = main->session();
  PgLink* unit = pg_unit_link_of(t->identity);
  p.link = unit ? unit : main;
  if (unit) t->unit_member = 0;
  // The shared lock, the fields and the table's settings in one statement;
  // for a table opened before on the same connection, its first rows too.
  const std::string meta = quote_identifier(name.schema);
  const std::string open_sql =
      "SELECT 0, 0, NULL::bytea, pg_advisory_lock_shared(hashtextextended($2, 1))::text, NULL::boolean, NULL::bytea, "
      "NULL::bytea UNION ALL SELECT 1, 0, NULL, NULL, keyed, salt, hash FROM " +
      meta + ".\"__meta__\" WHERE table_name = $1 UNION ALL SELECT 2, pos, name, type, NULL, NULL, NULL FROM " + meta +
      ".\"__fields__\" WHERE table_name = $1 ORDER BY 1, 2";
  const std::vector<PgParam> open_params = {PgParam::text(name.table), PgParam::text(p.notice)};
  const Schema* known = p.link == main ? known_layout(t->identity) : nullptr;
  PgResult r, rows;
  short rows_code = kEngineHardwareError;
  if (known) {
    t->schema = *known;
    pg_prepare_sql(*t);
    const std::string rows_sql = p.sql_all + std::to_string(kReadAheadFirst);
    const std::vector<PgParam> none;
    short open_code = kEngineOk;
    PgStep steps[2] = {{&open_sql, &open_params, &r, true, false, &open_code},
                       {&rows_sql, &none, &rows, true, true, &rows_code}};
    code = main->pipeline(steps, 2, kEngineFileBusy);
    if (!code) code = open_code;
  } else {
    code = main->exec_prepared(open_sql, open_params, &r, kEngineFileBusy);
  }
  if (code) return code;  // the lock was not taken (the statement failed whole)
  Schema schema;
  code = layout_of(r, &schema);
  if (!code) code = check_password(schema);
  if (!code) {
    // t->schema holds the layout the first rows were read with.
    bool as_known = known && rows_code == kEngineOk && same_layout(t->schema, schema);
    remember_layout(t->identity, schema);
    if (as_known) {
      // The first rows came with the layout: the cursor on the first record.
      place_none(*t);
      end_walk(*t);
      code = pg_take_rows(*t, rows, 0);
      if (!code && !t->ahead.rows.empty()) place_entry(*t, t->ahead.rows[0].entry);
    } else {
      t->schema = std::move(schema);
      pg_prepare_sql(*t);
      code = pg_cursor_open(*t);
    }
    if (code == kEngineTableBusy) code = kEngineFileBusy;
  }
  if (code) {
    unlock_open(*main, name);
    return code;
  }
  if (slot == s.tables.size()) s.tables.emplace_back();
  s.tables[slot] = std::move(t);
  *out = static_cast<TableHandle>(slot + 1);
  return kEngineOk;
}

static short pg_table_close(TableHandle table) {
  auto& s = engine_state();
  pg_check_fork();
  PgOpenTable* t = pg_table_of(table);
  if (!t || !t->server) return kEngineBadTableHandle;
  PgTable& p = *t->server;
  if (p.bulk_link) {
    // Unfinished bulk work is not kept.
    p.bulk_link->exec("ROLLBACK", kEngineTableBusy);
    pg_give_back(std::move(p.bulk_link));
  }
  short code = kEngineOk;
  PgLink* main = pg_main_link(&code);
  if (main) unlock_open(*main, p.name);
  for (auto& r : s.recbufs)
    if (r && r->table == table) r.reset();
  s.tables[static_cast<size_t>(table) - 1].reset();
  return kEngineOk;
}

static short pg_open_exists(const ServerTable& name, short* flag) {
  short code = kEngineOk;
  PgLink* main = pg_main_link(&code);
  if (!main) return code;
  bool exists = false;
  code = pg_table_exists(*main, name, &exists);
  if (code) return code;
  *flag = exists ? 1 : 0;
  return kEngineOk;
}

static short pg_table_create(const ServerTable& name, const std::vector<FieldDef>& fields, bool keyed) {
  PgLink* main = nullptr;
  short code = link_for_change(name, &main);
  if (code) return code;
  code = may_replace(*main, name);
  if (code) return code;
  return pg_create_table(*main, name, fields, keyed);
}

// A working table of text fields made with its records: the table and its
// records in one transaction, a few hundred records a statement.
static short pg_table_create_working(const ServerTable& name, const std::vector<FieldDef>& fields, int32_t record_count,
                                     const char* const* texts) {
  PgLink* main = nullptr;
  short code = link_for_change(name, &main);
  if (!code) code = may_replace(*main, name);
  if (!code && fields.empty()) code = kEngineInvalidArgument;
  if (!code) code = pg_ensure_schema(*main, name.schema);
  if (!code) code = main->exec("BEGIN", kEngineFileBusy);
  if (code) return code;
  code = pg_create_table_steps(*main, name, fields, false);
  std::string columns;
  for (size_t i = 0; i < fields.size(); ++i) columns += (i ? ", \"f" : "\"f") + std::to_string(i + 1) + "\"";
  const size_t per_statement = std::max<size_t>(1, 1000 / fields.size());
  for (int32_t first = 0; !code && first < record_count; first += static_cast<int32_t>(per_statement)) {
    const int32_t end = std::min<int32_t>(record_count, first + static_cast<int32_t>(per_statement));
    std::vector<PgParam> params;
    std::string rows;
    for (int32_t n = first; n < end; ++n) {
      rows += n == first ? "(" : ", (";
      for (size_t i = 0; i < fields.size(); ++i) {
        // As put_alpha keeps it: the text up to the field's width.
        const char* text = texts[static_cast<size_t>(n) * fields.size() + i];
        params.push_back(PgParam::bytes(std::string(text, strnlen(text, static_cast<size_t>(fields[i].width)))));
        rows += (i ? ", $" : "$") + std::to_string(params.size()) + "::bytea";
      }
      rows += ")";
    }
    code = main->exec("INSERT INTO " + pg_table_name(name) + " (" + columns + ") VALUES " + rows, params, nullptr,
                      kEngineFileBusy);
  }
  if (!code) return main->exec("COMMIT", kEngineFileBusy);
  main->exec("ROLLBACK", kEngineFileBusy);
  return code;
}

static short pg_table_delete(const ServerTable& name) {
  PgLink* main = nullptr;
  short code = link_for_existing(name, &main);
  return code ? code : pg_drop_table(*main, name);
}

static short pg_table_empty(const ServerTable& name) {
  PgLink* main = nullptr;
  short code = link_for_existing(name, &main);
  return code ? code : main->exec("DELETE FROM " + pg_table_name(name), kEngineFileBusy);
}

static short pg_table_protect(const ServerTable& name, const char* password) {
  PgLink* main = nullptr;
  short code = link_for_change(name, &main);
  if (code) return code;
  Schema schema;
  code = pg_read_schema(*main, name, &schema);
  if (code) return code;
  return pg_protect_table(*main, name, password);
}

static short pg_table_copy(const char* source, const char* target) {
  ServerTable src, dst;
  short code = kEngineOk;
  bool src_server = pg_route(source, &src, &code);
  if (code) return code;
  bool dst_server = pg_route(target, &dst, &code);
  if (code) return code;
  PgLink* main = pg_main_link(&code);
  if (!main) return code;
  if (!dst_server) {
    // Onto a file (a backup to a floppy): the server table's records of one moment.
    Schema schema;
    code = existing(*main, src, &schema);
    if (!code) code = may_replace_file(target);
    if (code) return code;
    size_t records = 0;
    return pg_copy_to_file(*main, src, target, &records);
  }
  if (src_server && pg_identity(src) == pg_identity(dst)) return kEngineInvalidArgument;
  if (open_here(dst)) return kEngineTableOpen;
  Schema schema;
  std::vector<std::vector<FieldValue>> records;
  if (src_server) {
    code = existing(*main, src, &schema);
  } else {
    std::string path, identity;
    code = table_path(source, &path, &identity);
    if (!code && !file_exists(path)) code = kEngineTableNotFound;
    if (!code) code = pg_read_file_table(path, &schema, &records);
    if (!code) code = check_password(schema);
  }
  if (code) return code;
  code = may_replace(*main, dst);
  if (!code) code = pg_ensure_schema(*main, dst.schema);
  if (code) return code;
  return in_transaction(*main, [&]() -> short {
    short rc = pg_create_table_steps(*main, dst, schema.fields, schema.keyed);
    if (rc) return rc;
    if (src_server) {
      std::string cols;
      for (size_t i = 0; i < schema.fields.size(); ++i) cols += (i ? ", \"f" : "\"f") + std::to_string(i + 1) + "\"";
      rc = main->exec("INSERT INTO " + pg_table_name(dst) + " (" + cols + ") SELECT " + cols + " FROM " +
                          pg_table_name(src) + " ORDER BY \"__seq__\"",
                      kEngineFileBusy);
    } else {
      rc = pg_insert_records(*main, dst, schema, records);
    }
    if (!rc) rc = set_protection(*main, dst, schema);
    return rc;
  });
}

static short pg_begin_bulk(TableHandle table) {
  pg_check_fork();
  PgOpenTable* t = pg_table_of(table);
  if (!t || !t->server) return kEngineBadTableHandle;
  if (t->bulk || t->unit_member >= 0) return kEngineInvalidArgument;
  short code = kEngineOk;
  std::unique_ptr<PgLink> link = pg_take_link(&code);
  if (!link) return code;
  code = link->exec("BEGIN", kEngineTableBusy);
  if (!code)
    code = link->exec_prepared("SELECT pg_advisory_xact_lock(hashtextextended($1, 0))",
                               {PgParam::text(t->server->notice)}, nullptr, kEngineTableBusy);
  if (code) {
    link->exec("ROLLBACK", kEngineTableBusy);
    pg_give_back(std::move(link));
    return code;
  }
  t->server->bulk_link = std::move(link);
  t->server->link = t->server->bulk_link.get();
  t->bulk = true;
  t->bulk_error = 0;
  // Read again through the bulk work's transaction: nobody else writes the table now.
  code = pg_reload(*t);
  if (code) {
    t->bulk = false;
    t->server->bulk_link->exec("ROLLBACK", kEngineTableBusy);
    pg_give_back(std::move(t->server->bulk_link));
    t->server->link = pg_main_link(&code);
    t->server->stale = true;
    return code ? code : kEngineHardwareError;
  }
  return kEngineOk;
}

static short pg_end_bulk(TableHandle table) {
  pg_check_fork();
  PgOpenTable* t = pg_table_of(table);
  if (!t || !t->server) return kEngineBadTableHandle;
  if (!t->bulk || !t->server->bulk_link) return kEngineInvalidArgument;
  PgLink& link = *t->server->bulk_link;
  short code = t->bulk_error;
  if (!code && link.in_failed_transaction()) code = kEngineHardwareError;
  if (code)
    link.exec("ROLLBACK", kEngineTableBusy);
  else
    code = link.exec("COMMIT", kEngineTableBusy);
  pg_give_back(std::move(t->server->bulk_link));
  t->bulk = false;
  t->bulk_error = 0;
  short main_code = kEngineOk;
  t->server->link = pg_main_link(&main_code);
  // A failed end leaves the table as before the bulk work: looked at again.
  if (code || !t->server->link) t->server->stale = true;
  return code ? code : main_code;
}

void server_table_ops(EngineBackend& b) {
  b.table_same = [](const TableName& a, const TableName& b, short* same) {
    *same = a.server.schema == b.server.schema && a.server.table == b.server.table ? 1 : 0;
    return kEngineOk;
  };
  b.table_open = [](const TableName& n, TableHandle* out) { return pg_table_open(n.server, out); };
  b.table_exists = [](const TableName& n, short* flag) { return pg_open_exists(n.server, flag); };
  b.table_create = [](const TableName& n, const std::vector<FieldDef>& fields, bool keyed) {
    return pg_table_create(n.server, fields, keyed);
  };
  b.table_create_working = [](const TableName& n, const std::vector<FieldDef>& fields, int32_t record_count,
                              const char* const* texts) {
    return pg_table_create_working(n.server, fields, record_count, texts);
  };
  b.table_delete = [](const TableName& n) { return pg_table_delete(n.server); };
  b.table_empty = [](const TableName& n) { return pg_table_empty(n.server); };
  b.table_protect = [](const TableName& n, const char* password) { return pg_table_protect(n.server, password); };
  b.table_copy = [](const TableName& source, const TableName& target) {
    return pg_table_copy(source.text, target.text);
  };
  b.table_close = pg_table_close;
  b.begin_bulk = pg_begin_bulk;
  b.end_bulk = pg_end_bulk;
}
