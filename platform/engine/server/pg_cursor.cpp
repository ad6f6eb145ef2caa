// The records of a table on the server: the steps its row source gives the
// moves (cursor_moves.h) - the rows in the table's order, a batch at every
// read (one statement each), the record before one, the last, the position
// index (the Keyset, read at the first record_goto or record_number) - and
// the writes. The cursor holds the current record's entry (__seq__ and key).
// A change another desk made (its notice) or a new session drops the rows
// read and the index, and the current record is found again in one statement.
#include <cstdlib>

#include "platform/engine/cursor_moves.h"
#include "platform/engine/engine_codes.h"
#include "platform/engine/server/pg_engine.h"
#include "platform/engine/server/pg_schema.h"
#include "platform/engine/server/pg_values.h"

namespace {

PgLink& link_of(PgOpenTable& t) { return *t.server->link; }
PgLink& write_link_of(PgOpenTable& t) { return pg_record_write_link(*t.server->link); }

bool read_seq(const PgResult& r, int row, int col, int64_t* out) { return pg_binary_int64_of(r.get(), row, col, out); }

// The rank the first row of a statement from (or after) e has in the index.
size_t first_rank_of(const PgOpenTable& t, const KeyEntry* e, bool after) {
  if (!e) return 0;
  if (t.schema.keyed && e->key.kind == KeyValue::kBlank)
    return after && t.keys.size() && t.keys.at(0).key.kind == KeyValue::kBlank ? 1 : 0;
  size_t r = t.keys.lower_bound(*e);
  if (after && r < t.keys.size() && compare_entries(t.keys.at(r), *e) == 0) ++r;
  return r;
}

}  // namespace

PgParam pg_order_param(const PgOpenTable& t, const KeyEntry& e) {
  if (!t.schema.keyed) return PgParam::text(std::to_string(e.rowid));
  FieldValue v;
  v.blank = e.key.kind == KeyValue::kBlank;
  v.bytes = e.key.bytes;
  v.integer = e.key.integer;
  v.real = e.key.real;
  return pg_param_of(t.schema.fields[0], v);
}

// Rows of a result (__seq__, then the fields) into the read-ahead. With the
// index built they must agree with it; a row that does not shows a change
// whose notice has not come yet: the table is looked at again next time.
short pg_take_rows(PgOpenTable& t, const PgResult& r, size_t rank) {
  size_t n = t.schema.fields.size();
  for (int row = 0; row < r.rows(); ++row) {
    int64_t seq = 0;
    if (!read_seq(r, row, 0, &seq)) return kEngineTableCorrupt;
    AheadRow& a = t.ahead.add();
    a.values.resize(n);
    for (size_t i = 0; i < n; ++i)
      if (!pg_binary_value_of(t.schema.fields[i], r.get(), row, static_cast<int>(i + 1), &a.values[i])) {
        t.ahead.rows.pop_back();
        return kEngineTableCorrupt;
      }
    a.entry.rowid = seq;
    a.entry.key = t.schema.keyed ? key_of(t.schema.fields[0], a.values[0]) : KeyValue{};
    a.taken = false;
    if (t.indexed) {
      if (rank == kPgFindRank) {
        int64_t k = t.keys.find(a.entry);
        rank = k < 0 ? t.keys.size() : static_cast<size_t>(k);
      }
      if (rank >= t.keys.size() || compare_entries(t.keys.at(rank), a.entry) != 0) {
        t.ahead.rows.pop_back();
        t.server->stale = true;
        break;
      }
      ++rank;
    }
  }
  return kEngineOk;
}

namespace {

// The record before e, with its fields, as the only row read ahead.
short row_before(PgOpenTable& t, const KeyEntry& e, KeyEntry* out, bool* found) {
  *found = false;
  if (t.schema.keyed && e.key.kind == KeyValue::kBlank) return kEngineOk;
  PgResult r;
  short code = link_of(t).exec_prepared(t.server->sql_before, {pg_order_param(t, e)}, &r, kEngineTableBusy, true);
  if (code) return code;
  t.ahead.clear();
  if (r.rows() == 0 && t.schema.keyed) {
    // "key < $1" leaves out the blank key, which comes before every other.
    code = link_of(t).exec_prepared(t.server->sql_blank, {}, &r, kEngineTableBusy, true);
    if (code) return code;
  }
  size_t below = t.indexed ? t.keys.lower_bound(e) : 1;
  code = pg_take_rows(t, r, below ? below - 1 : SIZE_MAX);
  if (code) return code;
  *found = !t.ahead.rows.empty();
  if (*found) *out = t.ahead.rows[0].entry;
  return kEngineOk;
}

short row_last(PgOpenTable& t, KeyEntry* out, bool* found) {
  if (t.indexed) {
    *found = t.keys.size() > 0;
    if (*found) *out = t.keys.at(t.keys.size() - 1);
    return kEngineOk;
  }
  PgResult r;
  short code = link_of(t).exec_prepared(t.server->sql_last, {}, &r, kEngineTableBusy, true);
  if (code) return code;
  t.ahead.clear();
  code = pg_take_rows(t, r, 0);
  *found = !code && !t.ahead.rows.empty();
  if (*found) *out = t.ahead.rows[0].entry;
  return code;
}

short ensure_keys(PgOpenTable& t) {
  if (t.indexed) return kEngineOk;
  PgResult r;
  short code = link_of(t).exec_prepared(t.server->sql_keys, {}, &r, kEngineTableBusy, true);
  if (code) return code;
  bool keyed = t.schema.keyed;
  const FieldDef& f = t.schema.fields[0];
  int row = 0, rows = r.rows();
  bool bad = false;
  t.keys.build([&](KeyEntry* e) {
    if (row >= rows) return false;
    if (!read_seq(r, row, 0, &e->rowid)) bad = true;
    e->key = KeyValue{};
    if (keyed) {
      FieldValue v;
      if (!pg_binary_value_of(f, r.get(), row, 1, &v)) bad = true;
      e->key = key_of(f, v);
    }
    ++row;
    return true;
  });
  if (bad) {
    t.keys.clear();
    return kEngineTableCorrupt;
  }
  t.pending.clear();
  t.indexed = true;
  t.count = -1;
  t.ahead.clear();  // read again along the index when needed
  place_in_index(t);
  return kEngineOk;
}

// The open table of a write, brought up to date, and the buffer of one of its
// records (none for a delete); the code why not, also that of bulk work lost.
short check_write(TableHandle table, RecordHandle record, PgOpenTable** t, Recbuf** r) {
  if (!engine_state().initialised) return kEngineNotInitialised;
  *t = pg_table_of(table);
  if (!*t || !(*t)->server) return kEngineBadTableHandle;
  if (r) {
    *r = recbuf_of(record);
    if (!*r || (*r)->table != table) return kEngineBadRecordHandle;
  }
  short code = pg_sync(**t);
  return code ? code : (*t)->bulk_error;
}

// The entry of a record of the table with values r at seq.
KeyEntry entry_of(const PgOpenTable& t, const Recbuf& r, int64_t seq) {
  KeyEntry e;
  e.rowid = seq;
  if (t.schema.keyed) e.key = key_of(t.schema.fields[0], r.values[0]);
  return e;
}

std::vector<PgParam> record_params(const PgOpenTable& t, const Recbuf& r) {
  std::vector<PgParam> params;
  params.reserve(t.schema.fields.size() + 1);
  for (size_t i = 0; i < t.schema.fields.size(); ++i) params.push_back(pg_param_of(t.schema.fields[i], r.values[i]));
  return params;
}

// The code of a failed write. Inside a transaction (bulk work, a unit) the
// server has given the transaction up: the whole work is lost, and every
// later write of it and its end report that code.
short write_failed(PgOpenTable& t, short code) {
  if (t.bulk && !t.bulk_error) t.bulk_error = code;
  if (t.unit_member >= 0) pg_unit_failed(code);
  return code;
}

// Writes the current record by sql. *gone when it went meanwhile: its place
// is found again and the write is to act on the record there, as when the
// change is seen at the start of the call.
short write_current(PgOpenTable& t, const std::string& sql, const std::vector<PgParam>& params, bool* gone) {
  PgResult res;
  short code = write_link_of(t).exec_prepared(sql, params, &res, kEngineTableBusy, true);
  if (code) return write_failed(t, code);
  *gone = res.changed() == 0;
  if (*gone) return pg_reload(t);
  pg_touch_others(t);
  return kEngineOk;
}

// Inside a transaction a refused statement would give the whole transaction
// up, so a key is looked for first (the table's write lock is ours there, so
// nobody takes the key in between); outside one the server's refusal is the
// answer, with nothing else lost.
short key_taken(PgOpenTable& t, const Recbuf& r, int64_t except, bool* taken) {
  *taken = false;
  if (!t.schema.keyed || (!t.bulk && t.unit_member < 0)) return kEngineOk;
  PgResult res;
  short code = link_of(t).exec_prepared(
      t.server->sql_key_taken, {pg_param_of(t.schema.fields[0], r.values[0]), PgParam::text(std::to_string(except))},
      &res, kEngineTableBusy, true);
  if (code) return write_failed(t, code);
  *taken = res.rows() > 0;
  return kEngineOk;
}

}  // namespace

void pg_prepare_sql(PgOpenTable& t) {
  PgTable& s = *t.server;
  const auto& fields = t.schema.fields;
  std::string cols, marks, sets;
  for (size_t i = 0; i < fields.size(); ++i) {
    std::string c = "\"f" + std::to_string(i + 1) + "\"";
    std::string m = "$" + std::to_string(i + 1) + "::" + pg_column_type(fields[i]);
    cols += (i ? ", " : "") + c;
    marks += (i ? ", " : "") + m;
    sets += (i ? ", " : "") + c + " = " + m;
  }
  s.cols = cols;
  s.order = t.schema.keyed ? "\"f1\"" : "\"__seq__\"";
  s.order_type = t.schema.keyed ? pg_column_type(fields[0]) : "bigint";
  std::string layout = t.schema.keyed ? "keyed" : "unkeyed";
  for (const FieldDef& f : fields) layout += " " + f.type;
  s.from = s.quoted + " /* " + layout + " */";
  const std::string& q = s.from;
  const std::string sel = "SELECT \"__seq__\", " + cols + " FROM " + q;
  const std::string asc = " ORDER BY " + s.order + " NULLS FIRST";
  const std::string o = s.order, p1 = "$1::" + s.order_type;
  s.sql_row = "SELECT \"__seq__\", " + cols + " FROM " + q + " WHERE \"__seq__\" = $1::bigint";
  // A batch's size is written into the statement, so that the server plans
  // it for that many rows (a walk uses a few sizes only).
  s.sql_all = sel + asc + " LIMIT ";
  s.sql_from = sel + " WHERE " + o + " >= " + p1 + asc + " LIMIT ";
  s.sql_after = sel + " WHERE " + o + " > " + p1 + asc + " LIMIT ";
  s.sql_nonblank = sel + " WHERE " + o + " IS NOT NULL" + asc + " LIMIT ";
  s.sql_equal = sel + " WHERE " + o + " = " + p1;
  s.sql_before = sel + " WHERE " + o + " < " + p1 + " ORDER BY " + o + " DESC NULLS LAST LIMIT 1";
  s.sql_blank = sel + " WHERE " + o + " IS NULL LIMIT 1";
  s.sql_last = sel + " ORDER BY " + o + " DESC NULLS LAST LIMIT 1";
  s.sql_count = "SELECT count(*) FROM " + q;
  s.sql_keys = "SELECT \"__seq__\"" + std::string(t.schema.keyed ? ", \"f1\"" : "") + " FROM " + q + asc;
  // A key that is there already inserts nothing (no row back: 97), without an error.
  s.sql_insert = "INSERT INTO " + q + " (" + cols + ") VALUES (" + marks + ")" +
                 (t.schema.keyed ? " ON CONFLICT DO NOTHING" : "") + " RETURNING \"__seq__\"";
  s.sql_key_taken = "SELECT 1 FROM " + q + " WHERE \"f1\" IS NOT DISTINCT FROM $1::" + s.order_type +
                    " AND \"__seq__\" <> $2::bigint";
  s.sql_update = "UPDATE " + q + " SET " + sets + " WHERE \"__seq__\" = $" + std::to_string(fields.size() + 1) +
                 "::bigint";
  s.sql_delete = "DELETE FROM " + q + " WHERE \"__seq__\" = $1::bigint";
}

short pg_rows(PgOpenTable& t, const KeyEntry* e, bool after, size_t limit, bool* any) {
  t.ahead.clear();
  *any = false;
  bool blank = e && t.schema.keyed && e->key.kind == KeyValue::kBlank;
  PgTable& s = *t.server;
  std::string lim = std::to_string(limit);
  PgResult r;
  short code;
  if (!e || (blank && !after))
    code = link_of(t).exec_prepared(s.sql_all + lim, {}, &r, kEngineTableBusy, true);
  else if (blank)
    code = link_of(t).exec_prepared(s.sql_nonblank + lim, {}, &r, kEngineTableBusy, true);
  else
    code = link_of(t).exec_prepared((after ? s.sql_after : s.sql_from) + lim, {pg_order_param(t, *e)}, &r,
                                    kEngineTableBusy, true);
  if (code) return code;
  code = pg_take_rows(t, r, t.indexed ? first_rank_of(t, e, after) : 0);
  *any = !t.ahead.rows.empty();
  return code;
}

short pg_reload(PgOpenTable& t) {
  forget_rows(t);
  t.server->stale = false;
  if (t.server->link == nullptr) return kEngineHardwareError;
  bool found = false;
  if (!t.has_cur) {
    short code = pg_rows(t, nullptr, false, kReadAheadFirst, &found);
    if (!code) found ? place_entry(t, t.ahead.rows[0].entry) : place_none(t);
    return code;
  }
  // From the current record on: it comes first when it is still there, else
  // the record that took its place, before which the cursor then stands.
  KeyEntry cur = t.cur;
  short code = pg_rows(t, &cur, false, kReadAheadFirst, &found);
  if (code) return code;
  if (found) {
    const KeyEntry& first = t.ahead.rows[0].entry;
    if (compare_entries(first, cur) != 0) place_entry(t, first, true);
    return kEngineOk;
  }
  KeyEntry e;
  code = row_last(t, &e, &found);
  if (!code) found ? place_entry(t, e) : place_none(t);
  return code;
}

short pg_cursor_open(PgOpenTable& t) {
  place_none(t);
  end_walk(t);
  return pg_reload(t);
}

short pg_sync(PgOpenTable& t) {
  pg_drain();
  short code = kEngineOk;
  PgLink* main = pg_main_link(&code);
  if (!main) return code;
  if (!t.server->link) {
    t.server->link = main;
    t.server->stale = true;
  }
  if (t.server->link == main && t.server->session != main->session()) t.server->stale = true;
  t.server->session = main->session();
  if (!t.server->stale) return kEngineOk;
  if (!t.has_cur) return pg_reload(t);
  // What was read of the table goes; the current record stays where it was,
  // without a round trip. Whatever acts on it next reads it from the server:
  // a record that went shows there, and the cursor then stands before the
  // record that took its place, as after a look at the table right now
  // (a move from it lands where it would have from there).
  forget_rows(t);
  t.server->stale = false;
  return kEngineOk;
}

namespace {

PgOpenTable& as_server_table(Table& t) { return static_cast<PgOpenTable&>(t); }

class ServerRows final : public RowSource {
 public:
  ServerRows() : RowSource(true) {}
  short sync(Table& t) const override {
    PgOpenTable& p = as_server_table(t);
    return p.server ? pg_sync(p) : kEngineBadTableHandle;
  }
  short rows(Table& t, const KeyEntry* e, bool after, size_t limit, size_t, bool* any) const override {
    return pg_rows(as_server_table(t), e, after, limit, any);
  }
  // The record before among the rows read ahead, else from the server.
  short before(Table& t, const KeyEntry& e, KeyEntry* out, bool* found) const override {
    const int64_t i = t.ahead.find(e.rowid);
    if (i <= 0) return row_before(as_server_table(t), e, out, found);
    *out = t.ahead.rows[static_cast<size_t>(i) - 1].entry;
    *found = true;
    return kEngineOk;
  }
  short last(Table& t, KeyEntry* out, bool* found) const override { return row_last(as_server_table(t), out, found); }
  short count(Table& t, int64_t* out) const override {
    PgOpenTable& p = as_server_table(t);
    PgResult r;
    short code = link_of(p).exec_prepared(p.server->sql_count, {}, &r, kEngineTableBusy, true);
    if (code) return code;
    return read_seq(r, 0, 0, out) ? kEngineOk : kEngineTableCorrupt;
  }
  short index(Table& t) const override { return ensure_keys(as_server_table(t)); }
  // The one record, read into the rows ahead and taken from there.
  short read_current(Table& t, Recbuf& r, bool* found) const override {
    PgOpenTable& p = as_server_table(t);
    *found = false;
    PgResult res;
    short code = link_of(p).exec_prepared(p.server->sql_row, {PgParam::text(std::to_string(t.cur.rowid))}, &res,
                                          kEngineTableBusy, true);
    if (code) return code;
    t.ahead.clear();
    code = pg_take_rows(p, res, t.indexed ? t.pos - 1 : 0);
    if (code || t.ahead.rows.empty() || compare_entries(t.ahead.rows[0].entry, t.cur) != 0) return code;
    AheadRow& row = t.ahead.rows[0];
    r.values.swap(row.values);
    r.missing = 0;  // a server table's rows come whole
    r.rowid = row.entry.rowid;
    row.taken = true;
    *found = true;
    return kEngineOk;
  }
  short refind(Table& t) const override { return pg_reload(as_server_table(t)); }
  short search_rows(Table& t, FieldHandle field, const FieldValue& value, int kind, bool after_current,
                    bool* found) const override {
    return pg_search_rows(as_server_table(t), field, value, kind, after_current, found);
  }
  short key_equal(Table& t, const KeyValue& key, KeyEntry* e, bool* found, bool* done) const override {
    *done = true;
    return pg_key_equal(as_server_table(t), key, e, found);
  }
};

}  // namespace

const RowSource& server_rows() {
  static const ServerRows rows;
  return rows;
}

static short pg_record_append(TableHandle table, RecordHandle record) {
  PgOpenTable* t;
  Recbuf* r;
  short code = check_write(table, record, &t, &r);
  if (code) return code;
  PgResult res;
  code = write_link_of(*t).exec_prepared(t->server->sql_insert, record_params(*t, *r), &res, kEngineTableBusy, true);
  if (code) return write_failed(*t, code);
  if (res.rows() == 0) return kEngineKeyViolation;
  int64_t seq = 0;
  if (!read_seq(res, 0, 0, &seq)) return kEngineTableCorrupt;
  pg_touch_others(*t);
  place_appended(*t, entry_of(*t, *r, seq), false);
  return kEngineOk;
}

static short pg_record_update(TableHandle table, RecordHandle record) {
  PgOpenTable* t;
  Recbuf* r;
  short code = check_write(table, record, &t, &r);
  if (code) return code;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!t->has_cur) return kEngineEmptyTable;
    int64_t rowid = t->cur.rowid;
    if (t->schema.keyed && compare_keys(key_of(t->schema.fields[0], r->values[0]), t->cur.key) != 0) {
      bool taken = false;
      code = key_taken(*t, *r, rowid, &taken);
      if (code) return code;
      if (taken) return kEngineKeyViolation;
    }
    std::vector<PgParam> params = record_params(*t, *r);
    params.push_back(PgParam::text(std::to_string(rowid)));
    bool gone = false;
    if ((code = write_current(*t, t->server->sql_update, params, &gone))) return code;
    if (gone) continue;
    place_updated(*t, entry_of(*t, *r, rowid), *r, false);
    return kEngineOk;
  }
  return kEngineNotFound;
}

static short pg_record_delete(TableHandle table) {
  PgOpenTable* t;
  short code = check_write(table, 0, &t, nullptr);
  if (code) return code;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!t->has_cur) return kEngineEmptyTable;
    bool gone = false;
    code = write_current(*t, t->server->sql_delete, {PgParam::text(std::to_string(t->cur.rowid))}, &gone);
    if (code) return code;
    if (!gone) return place_after_delete(*t);
  }
  return kEngineNotFound;
}

void server_cursor_ops(EngineBackend& b) {
  b.record_append = pg_record_append;
  b.record_update = pg_record_update;
  b.record_delete = pg_record_delete;
}
