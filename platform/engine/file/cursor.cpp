// The records of a table file: the steps its row source gives the moves
// (cursor_moves.h) - the table brought up to date with other programs'
// commits, the reads along its order in SQLite (table_order.h), one record by
// its rowid - and the writes, after which the moves place the cursor.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/backend.h"
#include "platform/engine/engine_codes.h"
#include "platform/engine/file/file_table.h"
#include "platform/engine/file/table_order.h"
#include "platform/engine/file/wal_watch.h"

// Drops the keys of bulk work that SQLite rolled back; code is reported from now on.
void mark_bulk_lost(FileTable& t, short code);

namespace {

bool ready() { return engine_state().initialised; }

bool is_busy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// Starts a write (unless a bulk transaction is open) and brings the cursor up to date.
short write_begin(FileTable& t) {
  // A write of ours changes what a held snapshot shows: the buffers read
  // their missing fields first, and the table's walks read whole records.
  stop_lazy_reads(t);
  if (!t.bulk) {
    int rc = t.begin.step();
    if (rc != SQLITE_DONE) return code_of(rc, kEngineTableBusy);
  } else if (short lost = bulk_lost(t)) {
    return lost;
  }
  short code = sync_table(t);
  if (code && !t.bulk) t.rollback.step();
  return code;
}

short write_end(FileTable& t, int rc) {
  if (rc != SQLITE_DONE && rc != SQLITE_OK) {
    // Nothing was committed: the WAL header stays as it was.
    short code = is_busy(rc) ? kEngineTableBusy : code_of(rc, kEngineTableBusy);
    if (!t.bulk)
      t.rollback.step();
    else if (!t.bulk_error && sqlite3_get_autocommit(t.db.get()))
      mark_bulk_lost(t, code);
    return code;
  }
  if (t.bulk) return kEngineOk;
  int c = t.commit.step();
  if (c != SQLITE_DONE) {
    t.rollback.step();
    t.seen_valid = false;
    return code_of(c, kEngineTableBusy);
  }
  // From write_begin to the commit the write lock was ours, so the header seen
  // there was the last before our commit. Every commit counts one up in the
  // header's change counter: a header one above it holds our commit
  // and nobody else's, and the next call need not ask SQLite.
  uint32_t header[12];
  const int change = kWalIndexChangeWord;
  if (t.seen_valid && t.watch.read(header) && header[change] == t.seen[change] + 1)
    std::copy(header, header + 12, t.seen);
  else
    t.seen_valid = false;
  return kEngineOk;
}

short check_table(TableHandle table, FileTable** out) {
  if (!ready()) return kEngineNotInitialised;
  *out = file_table_of(table);
  return *out ? kEngineOk : kEngineBadTableHandle;
}

KeyEntry entry_of(const FileTable& t, const Recbuf& r, int64_t rowid) {
  KeyEntry e;
  if (t.schema.keyed) e.key = key_of(t.schema.fields[0], r.values[0]);
  e.rowid = rowid;
  return e;
}

// A blank key is a value like any other: a second blank key is a key violation.
short blank_key_taken(FileTable& t, const Recbuf& r, int64_t except_rowid, bool* taken) {
  *taken = false;
  if (!t.schema.keyed || !r.values[0].blank) return kEngineOk;
  settle_keys(t);  // a blank key appended in this bulk work counts too
  KeyEntry e;
  bool found = false;
  short code = order_blank_key(t, &e, &found);
  *taken = !code && found && e.rowid != except_rowid;
  return code;
}

// Binds a record's field values at params from first on.
void bind_record(const FileTable& t, const std::vector<FieldValue>& values, sqlite3_stmt* st, int first = 1) {
  for (size_t i = 0; i < t.schema.fields.size(); ++i)
    bind_value(st, first + static_cast<int>(i), t.schema.fields[i], values[i]);
}

// Binds a waiting append at params from first on: its rowid, then its fields.
void bind_waiting(const FileTable& t, const std::vector<FieldValue>& values, int64_t rowid, sqlite3_stmt* st,
                  int first) {
  sqlite3_bind_int64(st, first, rowid);
  bind_record(t, values, st, first + 1);
}

// An append of bulk work on a table without a key, put to wait with its
// rowid; *waits false when it must be written now (the largest rowid is
// near the end of the range, where SQLite picks rowids of its own).
short wait_append(FileTable& t, const Recbuf& r, int64_t* rowid, bool* waits) {
  *waits = false;
  if (!t.next_rowid) {
    Statement& s = t.largest_seq;
    int rc = s.step();
    if (rc != SQLITE_ROW) return code_of(rc, kEngineTableBusy);
    const int64_t largest = sqlite3_column_int64(s.get(), 0);  // 0 for an empty table
    s.reset();
    if (largest >= std::numeric_limits<int64_t>::max() - static_cast<int64_t>(kAppendBatch)) return kEngineOk;
    t.next_rowid = largest + 1;
  }
  *waits = true;
  if (t.waiting.size() <= t.waiting_count) t.waiting.emplace_back();
  t.waiting[t.waiting_count++] = r.values;
  *rowid = t.next_rowid++;
  return t.waiting_count == kAppendBatch ? write_waiting(t) : kEngineOk;
}

}  // namespace

short write_waiting(FileTable& t) {
  const size_t n = t.waiting_count;
  if (n == 0) return kEngineOk;
  t.waiting_count = 0;
  const int64_t first = t.next_rowid - static_cast<int64_t>(n);
  const int per_row = static_cast<int>(t.schema.fields.size()) + 1;
  int rc = SQLITE_DONE;
  if (n == kAppendBatch) {
    sqlite3_stmt* st = t.insert_batch.get();
    if (st)
      for (size_t j = 0; j < n; ++j)
        bind_waiting(t, t.waiting[j], first + static_cast<int64_t>(j), st, 1 + static_cast<int>(j) * per_row);
    rc = t.insert_batch.step();
    t.insert_batch.reset();
  } else {
    for (size_t j = 0; j < n && rc == SQLITE_DONE; ++j) {
      sqlite3_stmt* st = t.insert_seq.get();
      if (st) bind_waiting(t, t.waiting[j], first + static_cast<int64_t>(j), st, 1);
      rc = t.insert_seq.step();
      t.insert_seq.reset();
    }
  }
  if (rc == SQLITE_DONE) return kEngineOk;
  // The appends were told done: none of the bulk work may stay.
  const short code = is_busy(rc) ? kEngineTableBusy : code_of(rc, kEngineTableBusy);
  if (!sqlite3_get_autocommit(t.db.get())) t.rollback.step();
  t.next_rowid = 0;
  mark_bulk_lost(t, code);
  return code;
}

short check_table_record(TableHandle table, RecordHandle record, FileTable** t, Recbuf** r) {
  short code = check_table(table, t);
  if (code) return code;
  *r = recbuf_of(record);
  if (!*r || (*r)->table != table) return kEngineBadRecordHandle;
  return kEngineOk;
}

void bind_value(sqlite3_stmt* st, int index, const FieldDef& f, const FieldValue& v) {
  if (v.blank) {
    sqlite3_bind_null(st, index);
    return;
  }
  switch (f.kind) {
    case 'A': sqlite3_bind_blob(st, index, v.bytes.c_str(), static_cast<int>(v.bytes.size()), SQLITE_STATIC); break;
    case 'N':
    case '$': sqlite3_bind_double(st, index, v.real); break;
    default: sqlite3_bind_int64(st, index, v.integer); break;
  }
}

void read_value(sqlite3_stmt* st, int column, const FieldDef& f, FieldValue* v) {
  // The column's value is read at once, without a statement look per access;
  // a connection is only ever used by one thread.
  sqlite3_value* value = sqlite3_column_value(st, column);
  if (sqlite3_value_type(value) == SQLITE_NULL) {
    *v = FieldValue{};
    return;
  }
  v->blank = false;
  v->misfit = 0;
  // A file made elsewhere may hold what its fields cannot: such a value is
  // marked, so that record_check can refuse the record.
  const int type = sqlite3_value_type(value);
  switch (f.kind) {
    case 'A': {
      const void* p = sqlite3_value_blob(value);
      size_t n = static_cast<size_t>(sqlite3_value_bytes(value));
      v->bytes.assign(p ? static_cast<const char*>(p) : "", p ? n : 0);
      if (type != SQLITE_BLOB && type != SQLITE_TEXT)
        v->misfit = kEngineTypeMismatch;
      else if (n > static_cast<size_t>(f.width) || v->bytes.find('\0') != std::string::npos)
        v->misfit = kEngineOutOfRange;
      break;
    }
    case 'N':
    case '$':
      v->real = sqlite3_value_double(value);
      if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
        v->misfit = kEngineTypeMismatch;
      else if (!std::isfinite(v->real))
        v->misfit = kEngineOutOfRange;
      break;
    case 'S':
      v->integer = sqlite3_value_int64(value);
      if (type != SQLITE_INTEGER)
        v->misfit = kEngineTypeMismatch;
      else if (v->integer < -32767 || v->integer > 32767)
        v->misfit = kEngineOutOfRange;
      break;
    default:
      v->integer = sqlite3_value_int64(value);
      if (type != SQLITE_INTEGER)
        v->misfit = kEngineTypeMismatch;
      else if (v->integer < 1 || v->integer > kEngineLastDay)
        v->misfit = kEngineBadDate;
      break;
  }
}

int64_t ReadAhead::find(int64_t rowid) {
  size_t n = rows.size();
  if (n == 0) return -1;
  // A walk asks for the row of the last hit or the one after it.
  for (size_t i = hint; i < n && i < hint + 2; ++i)
    if (rows[i].entry.rowid == rowid) return static_cast<int64_t>(hint = i);
  for (size_t i = 0; i < n; ++i)
    if (rows[i].entry.rowid == rowid) return static_cast<int64_t>(hint = i);
  return -1;
}

short reload_cursor(FileTable& t) {
  forget_rows(t);
  KeyEntry e;
  bool found = false;
  short code = kEngineOk;
  if (!t.has_cur) {
    code = order_rows(t, nullptr, false, 1, SIZE_MAX, &found);
    if (!code) found ? place_entry(t, t.ahead.rows[0].entry) : place_none(t);
    return code;
  }
  code = order_exists(t, t.cur, &found);
  if (code || found) return code;
  code = order_from(t, t.cur, &e, &found);
  if (!code && found) {
    place_entry(t, e, true);
    return kEngineOk;
  }
  if (!code) code = order_last(t, &e, &found);
  if (!code) found ? place_entry(t, e) : place_none(t);
  return code;
}

short cursor_open(FileTable& t) {
  place_none(t);
  return reload_cursor(t);
}

void mark_bulk_lost(FileTable& t, short code) {
  t.bulk_error = code;
  reload_cursor(t);  // the records of the lost work go
}

short bulk_lost(FileTable& t) {
  if (!t.bulk) return kEngineOk;
  if (!t.bulk_error && sqlite3_get_autocommit(t.db.get())) mark_bulk_lost(t, kEngineHardwareError);
  return t.bulk_error;
}

void settle_keys(FileTable& t) {
  if (t.pending.empty()) return;
  t.keys.insert_all(std::move(t.pending));
  t.pending.clear();
  if (t.has_cur) place_entry(t, t.cur, t.before);
}

short sync_table(FileTable& t) {
  if (t.waiting_count) {
    // Whatever the call does next, the appends come first; a delete may
    // change the largest rowid, so it is looked up again.
    short code = write_waiting(t);
    t.next_rowid = 0;
    if (code) return code;
  }
  settle_keys(t);
  if (t.seen_valid && t.watch.unchanged(t.seen)) return kEngineOk;
  uint32_t header[12];
  bool watched = t.watch.read(header);
  if (watched && t.seen_valid && std::equal(header, header + 12, t.seen)) return kEngineOk;
  // Somebody may have committed: the buffers read their missing fields in the
  // snapshot they were got from before it goes.
  release_snapshot(t);
  int rc = t.data_version.step();
  if (rc != SQLITE_ROW) return code_of(rc, kEngineTableBusy);
  int64_t version = sqlite3_column_int64(t.data_version.get(), 0);
  t.data_version.reset();
  if (watched) std::copy(header, header + 12, t.seen);
  t.seen_valid = watched;
  if (version == t.version) return kEngineOk;
  // Another program changed the table. SQLite does not tell what changed, so
  // the position index goes (it is built again when a position is needed) and
  // the current record is looked up: kept when it is still there, else the
  // cursor stands before the record that took its place.
  short code = reload_cursor(t);
  if (code) return code;
  t.version = version;
  return kEngineOk;
}

namespace {

class FileRows final : public RowSource {
 public:
  short sync(Table& t) const override { return sync_table(as_file(t)); }
  short rows(Table& t, const KeyEntry* e, bool after, size_t limit, size_t first_rank, bool* any) const override {
    return order_rows(as_file(t), e, after, limit, first_rank, any);
  }
  short before(Table& t, const KeyEntry& e, KeyEntry* out, bool* found) const override {
    return order_before(as_file(t), e, out, found);
  }
  short last(Table& t, KeyEntry* out, bool* found) const override { return order_last(as_file(t), out, found); }
  short count(Table& t, int64_t* out) const override {
    Statement& s = as_file(t).count_rows;
    int rc = s.step();
    if (rc != SQLITE_ROW) return code_of(rc, kEngineTableBusy);
    *out = sqlite3_column_int64(s.get(), 0);
    s.reset();
    return kEngineOk;
  }
  short index(Table& t) const override { return ensure_index(as_file(t)); }
  short read_current(Table& t, Recbuf& r, bool* found) const override {
    Statement& s = as_file(t).select_row;
    sqlite3_stmt* st = s.get();
    if (st) sqlite3_bind_int64(st, 1, t.cur.rowid);
    int rc = s.step();
    *found = rc == SQLITE_ROW;
    if (*found) {
      for (size_t f = 0; f < t.schema.fields.size(); ++f)
        read_value(st, static_cast<int>(f), t.schema.fields[f], &r.values[f]);
      r.missing = 0;
    }
    s.reset();
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? kEngineOk : code_of(rc, kEngineTableBusy);
  }
  short search_rows(Table& t, FieldHandle field, const FieldValue& value, int kind, bool after_current,
                    bool* found) const override {
    return ::search_rows(as_file(t), field, value, kind, after_current, found);
  }
  // A move other than the next record ends the walk, and with it the snapshot.
  void walk_ended(Table& t) const override { release_snapshot(as_file(t)); }
  // A new walk learns again which fields it needs.
  void walk_begins(Table& t) const override {
    as_file(t).whole_rows = false;
    t.wanted = 0;
  }
  short live_next(Table& t, const KeyEntry& from, bool* used, bool* found) const override {
    return ::live_next(as_file(t), from, used, found);
  }
  bool live_get(Table& t, Recbuf& r) const override { return ::live_get(as_file(t), r); }
};

}  // namespace

const RowSource& file_rows() {
  static const FileRows rows;
  return rows;
}

namespace {

short file_append(TableHandle table, RecordHandle record) {
  FileTable* t;
  Recbuf* r;
  short code = check_table_record(table, record, &t, &r);
  if (code) return code;
  // During bulk work the write lock is ours, so no other program changed the
  // table: the new key waits with the pending ones until the cursor is needed.
  code = t->bulk ? bulk_lost(*t) : write_begin(*t);
  if (code) return code;
  int64_t rowid = 0;
  bool waits = false;
  if (t->bulk && t->unit_member < 0 && !t->schema.keyed) {
    code = wait_append(*t, *r, &rowid, &waits);
    if (code) return code;
  }
  if (!waits) {
    bool taken = false;
    code = blank_key_taken(*t, *r, -1, &taken);
    if (code || taken) {
      write_end(*t, SQLITE_CONSTRAINT);
      return code ? code : kEngineKeyViolation;
    }
    bind_record(*t, r->values, t->insert_row.get());
    int rc = t->insert_row.step();
    t->insert_row.reset();
    rowid = sqlite3_last_insert_rowid(t->db.get());
    code = write_end(*t, rc);
    if (code) return code;
  }
  place_appended(*t, entry_of(*t, *r, rowid), t->bulk);
  return kEngineOk;
}

short file_update(TableHandle table, RecordHandle record) {
  FileTable* t;
  Recbuf* r;
  short code = check_table_record(table, record, &t, &r);
  if (!code) code = write_begin(*t);
  if (code) return code;
  if (!t->has_cur) {
    write_end(*t, SQLITE_EMPTY);
    return kEngineEmptyTable;
  }
  int64_t rowid = t->cur.rowid;
  bool taken = false;
  code = blank_key_taken(*t, *r, rowid, &taken);
  if (code || taken) {
    write_end(*t, SQLITE_CONSTRAINT);
    return code ? code : kEngineKeyViolation;
  }
  KeyEntry e = entry_of(*t, *r, rowid);
  bool moves = compare_keys(e.key, t->cur.key) != 0;
  Statement& s = !moves && t->schema.keyed && t->schema.fields.size() > 1 ? t->update_rest : t->update_row;
  bind_record(*t, r->values, s.get());
  sqlite3_bind_int64(s.get(), static_cast<int>(t->schema.fields.size() + 1), rowid);
  int rc = s.step();
  s.reset();
  code = write_end(*t, rc);
  if (code) return code;
  place_updated(*t, std::move(e), *r, true);
  return kEngineOk;
}

short file_delete(TableHandle table) {
  FileTable* t;
  short code = check_table(table, &t);
  if (!code) code = write_begin(*t);
  if (code) return code;
  if (!t->has_cur) {
    write_end(*t, SQLITE_EMPTY);
    return kEngineEmptyTable;
  }
  sqlite3_bind_int64(t->delete_row.get(), 1, t->cur.rowid);
  int rc = t->delete_row.step();
  t->delete_row.reset();
  code = write_end(*t, rc);
  if (code) return code;
  return place_after_delete(*t);
}

}  // namespace

void file_cursor_ops(EngineBackend& b) {
  b.record_append = file_append;
  b.record_update = file_update;
  b.record_delete = file_delete;
}
