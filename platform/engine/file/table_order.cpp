#include "platform/engine/file/table_order.h"

#include <algorithm>
#include <string>

#include "platform/engine/engine_codes.h"

namespace {

bool blank_order(const FileTable& t, const KeyEntry& e) { return t.schema.keyed && e.key.kind == KeyValue::kBlank; }

// Steps st once (with ?1 bound to e's order value when e is given) and reads the entry.
short step_entry(FileTable& t, Statement& s, const KeyEntry* e, KeyEntry* out, bool* found) {
  sqlite3_stmt* st = s.get();
  if (e && st) bind_order(t, st, 1, *e);
  int rc = s.step();
  *found = rc == SQLITE_ROW;
  if (*found) *out = entry_of_row(t, st, 0, 1);
  s.reset();
  return rc == SQLITE_ROW || rc == SQLITE_DONE ? kEngineOk : code_of(rc, kEngineTableBusy);
}

short at_rank(const FileTable& t, size_t rank, KeyEntry* out, bool* found) {
  *found = rank < t.keys.size();
  if (*found) *out = t.keys.at(rank);
  return kEngineOk;
}

}  // namespace

void bind_order(const FileTable& t, sqlite3_stmt* st, int index, const KeyEntry& e) {
  if (!t.schema.keyed) {
    sqlite3_bind_int64(st, index, e.rowid);
    return;
  }
  const KeyValue& k = e.key;
  switch (k.kind) {
    case KeyValue::kBlank: sqlite3_bind_null(st, index); break;
    case KeyValue::kBytes:
      sqlite3_bind_blob(st, index, k.bytes.data(), static_cast<int>(k.bytes.size()), SQLITE_STATIC);
      break;
    case KeyValue::kReal: sqlite3_bind_double(st, index, k.real); break;
    default: sqlite3_bind_int64(st, index, k.integer); break;
  }
}

KeyEntry entry_of_row(const FileTable& t, sqlite3_stmt* st, int seq_column, int key_column) {
  KeyEntry e;
  e.rowid = sqlite3_column_int64(st, seq_column);
  if (t.schema.keyed) {
    FieldValue v;
    read_value(st, key_column, t.schema.fields[0], &v);
    e.key = key_of(t.schema.fields[0], v);
  }
  return e;
}

short order_last(FileTable& t, KeyEntry* out, bool* found) {
  if (t.indexed) {
    *found = t.keys.size() > 0;
    if (*found) *out = t.keys.at(t.keys.size() - 1);
    return kEngineOk;
  }
  return step_entry(t, t.select_last, nullptr, out, found);
}

short order_from(FileTable& t, const KeyEntry& e, KeyEntry* out, bool* found) {
  if (t.indexed) return at_rank(t, t.keys.lower_bound(e), out, found);
  // A blank key comes before every other key.
  if (blank_order(t, e)) return step_entry(t, t.select_first, nullptr, out, found);
  return step_entry(t, t.select_from, &e, out, found);
}

short order_before(FileTable& t, const KeyEntry& e, KeyEntry* out, bool* found) {
  if (t.indexed) {
    size_t r = t.keys.lower_bound(e);
    *found = r > 0;
    if (*found) *out = t.keys.at(r - 1);
    return kEngineOk;
  }
  *found = false;
  if (blank_order(t, e)) return kEngineOk;
  short code = step_entry(t, t.select_before, &e, out, found);
  // "key < ?" leaves out the blank key, which comes before every other.
  if (!code && !*found && t.schema.keyed) code = order_blank_key(t, out, found);
  return code;
}

short order_exists(FileTable& t, const KeyEntry& e, bool* found) {
  if (t.indexed) {
    *found = t.keys.find(e) >= 0;
    return kEngineOk;
  }
  Statement& s = t.select_exists;
  sqlite3_stmt* st = s.get();
  if (st) {
    sqlite3_bind_int64(st, 1, e.rowid);
    bind_order(t, st, 2, e);
  }
  int rc = s.step();
  *found = rc == SQLITE_ROW;
  s.reset();
  return rc == SQLITE_ROW || rc == SQLITE_DONE ? kEngineOk : code_of(rc, kEngineTableBusy);
}

short order_blank_key(FileTable& t, KeyEntry* out, bool* found) {
  if (!t.schema.keyed) {
    *found = false;
    return kEngineOk;
  }
  if (t.indexed) {
    size_t r = t.keys.lower_bound_key(KeyValue{});
    *found = r < t.keys.size() && t.keys.at(r).key.kind == KeyValue::kBlank;
    if (*found) *out = t.keys.at(r);
    return kEngineOk;
  }
  return step_entry(t, t.select_blank, nullptr, out, found);
}

namespace {

uint64_t all_fields(const FileTable& t) {
  const size_t n = t.schema.fields.size();
  return n >= 64 ? ~0ull : (1ull << n) - 1;
}

// Whether a walk's next rows are read lazily, and with which fields: once
// the walk is past its first rows, the fields buffers were asked for in one
// of every 8 records got since the last read ahead, and the key. Only on
// a connection of the table's own outside any transaction, with the WAL
// header watched (so another program's commit is seen at every call), and
// when that leaves out a field. The counts start again.
bool may_read_lazily(FileTable& t, size_t limit) {
  return limit > kReadAheadFirst && !t.whole_rows && !t.bulk && t.unit_member < 0 && t.seen_valid &&
         t.schema.fields.size() <= 64 && sqlite3_get_autocommit(t.db.get());
}

bool lazy_fields(FileTable& t, size_t limit, uint64_t* out) {
  const uint32_t gets = t.gets;
  t.gets = 0;
  uint64_t fields = t.schema.keyed ? 1 : 0;
  for (size_t i = 0; i < t.asks.size(); ++i) {
    if (t.asks[i] && t.asks[i] * 8ull >= gets) fields |= 1ull << i;
    t.asks[i] = 0;
  }
  if (gets == 0 || !may_read_lazily(t, limit)) return false;
  fields &= all_fields(t);
  *out = fields;
  return fields != all_fields(t);
}

// The statement of variant (0 from a key, 1 the whole table, 2 after a key,
// 3 after the blank key) reading only those fields, prepared when they changed.
Statement* lazy_statement(FileTable& t, int variant, uint64_t fields) {
  Statement& s = t.lazy_ahead[variant];
  if (!t.lazy_ready[variant] || t.lazy_fields[variant] != fields) {
    t.lazy_ready[variant] = false;
    std::string cols;
    for (size_t i = 0; i < t.schema.fields.size(); ++i)
      if (fields >> i & 1) cols += ", " + quote_identifier(t.schema.fields[i].name);
    const std::string ord = t.schema.keyed ? quote_identifier(t.schema.fields[0].name) : std::string("__seq__");
    static const char* const kWhere[4] = {" >= ?1", "", " > ?1", " IS NOT NULL"};
    std::string sql = "SELECT __seq__" + cols + " FROM data";
    if (variant != 1) sql += " WHERE " + ord + kWhere[variant];
    sql += " ORDER BY " + ord + " LIMIT ?2";
    if (s.prepare(t.db.get(), sql) != SQLITE_OK) return nullptr;
    t.lazy_fields[variant] = fields;
    t.lazy_ready[variant] = true;
  }
  return &s;
}

// Holds the read snapshot of the table: a statement left on a row.
bool hold_snapshot(FileTable& t) {
  if (t.holding) return true;
  int rc = t.hold.step();
  t.holding = rc == SQLITE_ROW;
  if (!t.holding) t.hold.reset();
  return t.holding;
}

// Ends the live walk; the buffers got on its row keep their missing fields
// for the snapshot (which the walk's caller lets go or keeps).
void end_live(FileTable& t) {
  if (!t.live) return;
  t.live->reset();
  t.live = nullptr;
}

// Reads missing fields of a buffer from the live walk's row.
void read_live(FileTable& t, Recbuf& r, uint64_t fields) {
  sqlite3_stmt* st = t.live->get();
  fields &= t.live_fields;
  r.missing &= ~fields;
  for (; fields; fields &= fields - 1) {
    const size_t f = static_cast<size_t>(__builtin_ctzll(fields));
    read_value(st, t.live_columns[f], t.schema.fields[f], &r.values[f]);
  }
}

}  // namespace

short live_next(FileTable& t, const KeyEntry& from, bool* used, bool* found) {
  *used = *found = false;
  // A walk asking for a field its statement does not read begins again
  // from here with it.
  if (t.live && (t.live_rowid != from.rowid || (t.wanted & ~t.live_fields & all_fields(t)))) end_live(t);
  if (!t.live) {
    if (t.indexed || !may_read_lazily(t, t.ahead.batch) || !hold_snapshot(t)) return kEngineOk;
    const bool blank = t.schema.keyed && from.key.kind == KeyValue::kBlank;
    const uint64_t fields = (t.wanted | (t.schema.keyed ? 1 : 0)) & all_fields(t);
    Statement* s = lazy_statement(t, blank ? 3 : 2, fields);
    sqlite3_stmt* st = s ? s->get() : nullptr;
    if (!st) return code_of(sqlite3_errcode(t.db.get()), kEngineTableBusy);
    if (!blank) bind_order(t, st, 1, from);
    sqlite3_bind_int64(st, 2, -1);  // no limit
    t.live_fields = fields;
    int column = 1;  // field f is column 1 + the number of the statement's fields before it
    for (size_t f = 0; f < t.schema.fields.size(); ++f)
      if (fields >> f & 1) t.live_columns[f] = static_cast<uint8_t>(column++);
    t.ahead.clear();
    t.live = s;
  }
  *used = true;
  sqlite3_stmt* st = t.live->get();
  const int rc = t.live->step();
  if (rc != SQLITE_ROW) {
    t.live = nullptr;  // done, or failed: either way the statement was reset
    release_snapshot(t);
    return rc == SQLITE_DONE ? kEngineOk : code_of(rc, kEngineTableBusy);
  }
  KeyEntry e = entry_of_row(t, st, 0, 1);
  t.live_rowid = e.rowid;
  ++t.live_row;
  place_entry(t, e);
  *found = true;
  return kEngineOk;
}

bool live_get(FileTable& t, Recbuf& r) {
  if (!t.live || t.live_rowid != t.cur.rowid) return false;
  r.missing = all_fields(t);
  r.rowid = t.live_rowid;
  r.live_row = t.live_row;
  return true;
}

short order_rows(FileTable& t, const KeyEntry* e, bool after, size_t limit, size_t first_rank, bool* any) {
  end_live(t);  // its statement may be the one needed here
  t.ahead.clear();
  *any = false;
  bool blank = e && t.schema.keyed && e->key.kind == KeyValue::kBlank;
  // The blank key comes first: from it on is the whole table, after it every other key.
  const int variant = !e || (blank && !after) ? 1 : blank ? 3 : after ? 2 : 0;
  Statement* whole[4] = {&t.select_ahead, &t.select_ahead_all, &t.select_ahead_after, &t.select_ahead_nonblank};
  Statement* chosen = whole[variant];
  uint64_t fields = 0;
  bool lazy = lazy_fields(t, limit, &fields);
  if (lazy) {
    Statement* st = hold_snapshot(t) ? lazy_statement(t, variant, fields) : nullptr;
    if (st)
      chosen = st;
    else
      lazy = false;
  }
  Statement& s = *chosen;
  sqlite3_stmt* st = s.get();
  if (!st) return code_of(sqlite3_errcode(t.db.get()), kEngineTableBusy);
  if (e && !blank) bind_order(t, st, 1, *e);
  sqlite3_bind_int64(st, 2, static_cast<int64_t>(limit));
  size_t n = t.schema.fields.size();
  // The fields read, by column; the others stay missing.
  int columns[64];
  int read = 0;
  if (lazy)
    for (size_t i = 0; i < n; ++i)
      if (fields >> i & 1) columns[read++] = static_cast<int>(i);
  const uint64_t missing = lazy ? all_fields(t) & ~fields : 0;
  size_t rank = first_rank;
  int rc;
  while ((rc = s.step()) == SQLITE_ROW) {
    int64_t rowid = sqlite3_column_int64(st, 0);
    if (rank != SIZE_MAX && (rank >= t.keys.size() || t.keys.at(rank).rowid != rowid)) break;
    AheadRow& row = t.ahead.add();
    row.values.resize(n);
    if (lazy) {
      for (int c = 0; c < read; ++c)
        read_value(st, c + 1, t.schema.fields[static_cast<size_t>(columns[c])],
                   &row.values[static_cast<size_t>(columns[c])]);
    } else {
      for (size_t i = 0; i < n; ++i) read_value(st, static_cast<int>(i + 1), t.schema.fields[i], &row.values[i]);
    }
    row.missing = missing;
    row.entry.rowid = rowid;
    if (t.schema.keyed) row.entry.key = key_of(t.schema.fields[0], row.values[0]);
    row.taken = false;
    if (rank != SIZE_MAX) ++rank;
  }
  s.reset();
  *any = !t.ahead.rows.empty();
  return rc == SQLITE_ROW || rc == SQLITE_DONE ? kEngineOk : code_of(rc, kEngineTableBusy);
}

short fill_missing(Recbuf& r, uint64_t fields) {
  fields &= r.missing;
  if (!fields) return kEngineOk;
  FileTable* t = file_table_of(r.table);
  if (!t) return kEngineBadRecordHandle;
  if (on_live_row(*t, r)) {
    read_live(*t, r, fields);
    fields &= r.missing;
    if (!fields) return kEngineOk;
    // Fields the statement does not read: with the others asked for in the walk.
    fields |= t->wanted & r.missing & ~t->live_fields;
  }
  // Every field by the whole row; some by a statement of their own, the
  // fields asked for in the walk read together.
  const bool whole = fields == r.missing;
  Statement& s = whole ? t->select_row : t->fill_row;
  if (!whole && (!t->fill_ready || t->fill_fields != fields)) {
    t->fill_ready = false;
    std::string cols;
    for (size_t i = 0; i < t->schema.fields.size(); ++i)
      if (fields >> i & 1) cols += (cols.empty() ? "" : ", ") + quote_identifier(t->schema.fields[i].name);
    int prc = s.prepare(t->db.get(), "SELECT " + cols + " FROM data WHERE __seq__ = ?1");
    if (prc != SQLITE_OK) return code_of(prc, kEngineTableBusy);
    t->fill_fields = fields;
    t->fill_ready = true;
  }
  sqlite3_stmt* st = s.get();
  if (!st) return code_of(sqlite3_errcode(t->db.get()), kEngineTableBusy);
  sqlite3_bind_int64(st, 1, r.rowid);
  int rc = s.step();
  if (rc == SQLITE_ROW) {
    int column = 0;
    for (size_t f = 0; f < t->schema.fields.size(); ++f) {
      if (!(fields >> f & 1)) continue;
      read_value(st, whole ? static_cast<int>(f) : column++, t->schema.fields[f], &r.values[f]);
    }
    r.missing &= ~fields;
  }
  s.reset();
  if (rc == SQLITE_ROW) return kEngineOk;
  return rc == SQLITE_DONE ? kEngineNotFound : code_of(rc, kEngineTableBusy);
}

void release_snapshot(FileTable& t) {
  if (!t.holding) return;
  for (auto& r : engine_state().recbufs) {
    if (!r || !r->missing || file_table_of(r->table) != &t) continue;
    // Inside the snapshot the record is there; should the read fail all the
    // same, the fields read blank rather than as another record's.
    if (fill_missing(*r) != kEngineOk) {
      for (size_t f = 0; f < r->values.size(); ++f)
        if (r->missing >> f & 1) r->values[f] = FieldValue{};
      r->missing = 0;
    }
  }
  bool partial = false;
  for (const AheadRow& row : t.ahead.rows) partial |= row.missing != 0;
  if (partial) t.ahead.clear();
  end_live(t);
  t.hold.reset();
  t.holding = false;
}

void stop_lazy_reads(FileTable& t) {
  release_snapshot(t);
  t.whole_rows = true;
}

short ensure_index(FileTable& t) {
  if (t.indexed) return kEngineOk;
  std::string ord = t.schema.keyed ? quote_identifier(t.schema.fields[0].name) : std::string("__seq__");
  Statement st;
  int rc = st.prepare(t.db.get(), "SELECT __seq__, " + ord + " FROM data ORDER BY " + ord);
  if (rc != SQLITE_OK) return code_of(rc, kEngineTableBusy);
  sqlite3_stmt* s = st.get();
  bool keyed = t.schema.keyed;
  char kind = t.schema.fields[0].kind;
  rc = SQLITE_DONE;
  t.keys.build([&](KeyEntry* e) {
    if ((rc = sqlite3_step(s)) != SQLITE_ROW) return false;
    e->rowid = sqlite3_column_int64(s, 0);
    e->key.kind = KeyValue::kBlank;
    if (keyed && sqlite3_column_type(s, 1) != SQLITE_NULL) {
      switch (kind) {
        case 'A': {
          e->key.kind = KeyValue::kBytes;
          const void* p = sqlite3_column_blob(s, 1);
          if (p)
            e->key.bytes.assign(static_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(s, 1)));
          else
            e->key.bytes.clear();
          break;
        }
        case 'N':
        case '$':
          e->key.kind = KeyValue::kReal;
          e->key.real = sqlite3_column_double(s, 1);
          break;
        default:
          e->key.kind = KeyValue::kInteger;
          e->key.integer = sqlite3_column_int64(s, 1);
          break;
      }
    }
    return true;
  });
  if (rc != SQLITE_DONE) {
    t.keys.clear();
    return code_of(rc, kEngineTableBusy);
  }
  t.pending.clear();
  t.indexed = true;
  t.count = -1;
  place_in_index(t);
  return kEngineOk;
}
