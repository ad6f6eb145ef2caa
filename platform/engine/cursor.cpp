// The cursor of an open table: moving, reading, writing and searching records.
// Positions come from the table's keyset, which follows the table's own changes
// and is rebuilt when another connection changed the file.
#include <algorithm>
#include <cmath>

#include "platform/engine/engine_codes.h"
#include "platform/engine/engine_state.h"

// Drops the keys of bulk work that SQLite rolled back; code is reported from now on.
void mark_bulk_lost(Table& t, short code);

namespace {

bool ready() { return engine_state().initialised; }

// SQLite's extended codes keep the primary code in the low byte: 517 & 0xff is 5, SQLITE_BUSY, so
// the extended variants count as busy too.
bool is_busy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// Starts a write (unless a bulk transaction is open) and brings the keyset up to date.
short write_begin(Table& t) {
  if (!t.bulk) {
    int rc = t.begin.step();
    if (rc != SQLITE_DONE) return code_of(rc, kEngineTableBusy);
  } else if (short lost = bulk_lost(t)) {
    return lost;
  }
  // Runs after the transaction has begun, so the ranks and row ids the write goes by match the
  // file it changes.
  short code = sync_table(t);
  // On an error the callers return without write_end, so the transaction begun above has to be
  // ended here.
  if (code && !t.bulk) t.rollback.step();
  return code;
}

// Closes what write_begin opened. rc is the result of the row statement, or a failure code that a
// caller passes to have the transaction rolled back. Inside bulk work a success leaves the
// transaction open.
short write_end(Table& t, int rc) {
  // Sends the next sync_table past its header comparison to the data version, which SQLite leaves
  // unchanged for commits of the same connection, so our own write causes no rebuild.
  if (!t.bulk) t.seen_valid = false;  // our own commit moves the WAL header too
  // Rows read ahead may now hold old values or stand at other ranks.
  t.ahead.clear();
  if (rc != SQLITE_DONE && rc != SQLITE_OK) {
    short code = is_busy(rc) ? kEngineTableBusy : code_of(rc, kEngineTableBusy);
    // A failed statement in bulk work can leave the transaction open, with the earlier records
    // still in it. If autocommit is on again, SQLite has rolled back the whole transaction, and
    // the keys of those records must go too.
    if (!t.bulk) t.rollback.step();
    else if (!t.bulk_error && sqlite3_get_autocommit(t.db.get())) mark_bulk_lost(t, code);
    return code;
  }
  if (t.bulk) return kEngineOk;
  int c = t.commit.step();
  if (c != SQLITE_DONE) {
    // A commit that fails, on a lock for instance, can leave the transaction open, and the next
    // begin would then fail.
    t.rollback.step();
    return code_of(c, kEngineTableBusy);
  }
  return kEngineOk;
}

short check_table(TableHandle table, Table** out) {
  if (!ready()) return kEngineNotInitialised;
  *out = table_of(table);
  return *out ? kEngineOk : kEngineBadTableHandle;
}

short check_pair(TableHandle table, RecordHandle record, Table** t, Recbuf** r) {
  short code = check_table(table, t);
  if (code) return code;
  *r = recbuf_of(record);
  // A buffer's values are indexed by its own table's fields, so a buffer made for another table is
  // refused even when both handles are valid.
  if (!*r || (*r)->table != table) return kEngineBadRecordHandle;
  return kEngineOk;
}

// Without a key field the key keeps its default value, just as in rebuild_keys, so an entry built
// here can be found among those built there.
KeyEntry entry_of(const Table& t, const Recbuf& r, int64_t rowid) {
  KeyEntry e;
  if (t.schema.keyed) e.key = key_of(t.schema.fields[0], r.values[0]);
  e.rowid = rowid;
  return e;
}

// A blank key is a value like any other: a second blank key is a key violation.
bool blank_key_taken(const Table& t, const Recbuf& r, int64_t except_rowid) {
  // SQLite treats NULLs as distinct in a unique index, so blank keys are looked up in the keyset;
  // other keys are left to the statement itself.
  if (!t.schema.keyed || !r.values[0].blank) return false;
  // A default KeyValue is the blank key. An update passes its own row id as except_rowid, so a
  // record may keep the blank key it already has.
  size_t rank = t.keys.lower_bound_key(KeyValue{});
  return rank < t.keys.size() && t.keys.at(rank).key.kind == KeyValue::kBlank && t.keys.at(rank).rowid != except_rowid;
}

// Field i goes to parameter i + 1, for the insert and the update alike. Text is bound by pointer,
// so r must stay unchanged until the statement has been stepped.
void bind_record(Table& t, const Recbuf& r, sqlite3_stmt* st) {
  for (size_t i = 0; i < t.schema.fields.size(); ++i)
    bind_value(st, static_cast<int>(i + 1), t.schema.fields[i], r.values[i]);
}

// pos counts from 1, with 0 for an empty table, while ranks count from 0. With before set, the
// cursor stands in front of record pos, and the next record_next stops on it instead of passing
// it.
void place_on(Table& t, size_t rank) {
  t.pos = rank + 1;
  t.before = false;
}

}  // namespace

KeyValue key_of(const FieldDef& f, const FieldValue& v) {
  KeyValue k;
  if (v.blank) return k;
  switch (f.kind) {
    case 'A': k.kind = KeyValue::kBytes; k.bytes = v.bytes; break;
    case 'N':
    case '$': k.kind = KeyValue::kReal; k.real = v.real; break;
    default: k.kind = KeyValue::kInteger; k.integer = v.integer; break;
  }
  return k;
}

void bind_value(sqlite3_stmt* st, int index, const FieldDef& f, const FieldValue& v) {
  if (v.blank) {
    sqlite3_bind_null(st, index);
    return;
  }
  switch (f.kind) {
    // SQLITE_STATIC makes no copy. c_str() is not null even for an empty string, so an empty value
    // that is not blank is stored as a zero-length blob and not as NULL.
    case 'A': sqlite3_bind_blob(st, index, v.bytes.c_str(), static_cast<int>(v.bytes.size()), SQLITE_STATIC); break;
    case 'N':
    case '$': sqlite3_bind_double(st, index, v.real); break;
    default: sqlite3_bind_int64(st, index, v.integer); break;
  }
}

void read_value(sqlite3_stmt* st, int column, const FieldDef& f, FieldValue* v) {
  if (sqlite3_column_type(st, column) == SQLITE_NULL) {
    *v = FieldValue{};
    return;
  }
  // Callers reuse one value for many rows, so the flag left by an earlier blank has to be cleared.
  v->blank = false;
  switch (f.kind) {
    case 'A': {
      const void* p = sqlite3_column_blob(st, column);
      size_t n = static_cast<size_t>(sqlite3_column_bytes(st, column));
      // SQLite returns a null pointer for a zero-length blob; that gives an empty string, which is
      // still not blank.
      v->bytes.assign(p ? static_cast<const char*>(p) : "", p ? n : 0);
      break;
    }
    case 'N':
    case '$': v->real = sqlite3_column_double(st, column); break;
    default: v->integer = sqlite3_column_int64(st, column); break;
  }
}

short rebuild_keys(Table& t) {
  Statement st;
  std::string sql = t.schema.keyed
                        ? "SELECT __seq__, " + quote_identifier(t.schema.fields[0].name) + " FROM data ORDER BY " +
                              quote_identifier(t.schema.fields[0].name) + ", __seq__"
                        : "SELECT __seq__ FROM data ORDER BY __seq__";
  int rc = st.prepare(t.db.get(), sql);
  if (rc != SQLITE_OK) return code_of(rc, kEngineTableBusy);
  // Collected aside, so that a read that fails halfway leaves the old keyset in place.
  std::vector<KeyEntry> entries;
  FieldValue v;
  while ((rc = st.step()) == SQLITE_ROW) {
    KeyEntry e;
    e.rowid = sqlite3_column_int64(st.get(), 0);
    if (t.schema.keyed) {
      read_value(st.get(), 1, t.schema.fields[0], &v);
      e.key = key_of(t.schema.fields[0], v);
    }
    entries.push_back(std::move(e));
  }
  if (rc != SQLITE_DONE) return code_of(rc, kEngineTableBusy);
  t.keys.assign(std::move(entries));
  // The query runs on the table's own connection and already sees rows appended in an open
  // transaction; keeping their pending keys would enter them twice.
  t.pending.clear();
  t.ahead.clear();
  return kEngineOk;
}

void mark_bulk_lost(Table& t, short code) {
  t.bulk_error = code;
  rebuild_keys(t);  // the keys of the lost records go
}

// Autocommit is off while a transaction is open, so finding it on during bulk work means the
// transaction is gone. The first error is kept and returned by later calls; 0 means the bulk work
// still stands.
short bulk_lost(Table& t) {
  if (!t.bulk) return kEngineOk;
  if (!t.bulk_error && sqlite3_get_autocommit(t.db.get())) mark_bulk_lost(t, kEngineHardwareError);
  return t.bulk_error;
}

// Merges the waiting keys in one go and puts the cursor on the record appended last. With keys 10,
// 20, 30 and pending 25, 15 the cursor lands on 15, at pos 2.
void settle_keys(Table& t) {
  if (t.pending.empty()) return;
  // Copied first, because the vector is moved away on the next line.
  KeyEntry last = t.pending.back();
  t.keys.insert_all(std::move(t.pending));
  t.pending.clear();
  int64_t rank = t.keys.find(last);
  place_on(t, rank >= 0 ? static_cast<size_t>(rank) : 0);
}

// Works in two steps: comparing the watched header needs no SQL, and only when it differs or
// cannot be relied on is the data version queried. The keyset is rebuilt only when that version
// has changed.
short sync_table(Table& t) {
  settle_keys(t);
  uint32_t header[12];
  bool watched = t.watch.read(header);
  if (watched && t.seen_valid && std::equal(header, header + 12, t.seen)) return kEngineOk;
  int rc = t.data_version.step();
  if (rc != SQLITE_ROW) return code_of(rc, kEngineTableBusy);
  int64_t version = sqlite3_column_int64(t.data_version.get(), 0);
  t.data_version.reset();
  // This header was read before the version was queried. A commit that falls between the two
  // leaves an older header stored here, so the next call sees a difference and asks again.
  if (watched) std::copy(header, header + 12, t.seen);
  t.seen_valid = watched;
  if (version == t.version) return kEngineOk;
  // Another program changed the table: rebuild, and keep the current record
  // when it still exists; else stand before the record that took its place.
  KeyEntry current;
  bool had = t.pos >= 1 && t.pos <= t.keys.size();
  // Copied, since the rebuild replaces the keyset it comes from.
  if (had) current = t.keys.at(t.pos - 1);
  short code = rebuild_keys(t);
  if (code) return code;
  t.version = version;
  size_t n = t.keys.size();
  if (n == 0) {
    t.pos = 0;
    t.before = false;
  } else if (!had) {
    t.pos = 1;
    t.before = false;
  } else {
    int64_t same = t.keys.find(current);
    if (same >= 0) {
      // before is left as it was: a cursor that stood in front of this record still does.
      t.pos = static_cast<size_t>(same) + 1;
    } else {
      // With keys 10, 20, 30 and the cursor on 20, removing 20 elsewhere gives r = 1: pos becomes
      // 2, before 30, and record_next stops on 30. Had the cursor been on 30 and 30 gone, r would
      // equal n and the cursor would rest on 20, with the end next.
      size_t r = t.keys.lower_bound(current);
      if (r < n) {
        t.pos = r + 1;
        t.before = true;
      } else {
        t.pos = n;
        t.before = false;
      }
    }
  }
  return kEngineOk;
}

// The open table of a handle, brought up to date with other programs' changes.
static short synced_table(TableHandle table, Table** t) {
  short code = check_table(table, t);
  return code ? code : sync_table(**t);
}

short record_first(TableHandle table) {
  Table* t;
  short code = synced_table(table, &t);
  if (code) return code;
  if (t->keys.size() == 0) return kEngineEmptyTable;
  place_on(*t, 0);
  return kEngineOk;
}

short record_next(TableHandle table) {
  Table* t;
  short code = synced_table(table, &t);
  if (code) return code;
  if (t->keys.size() == 0) return kEngineEndOfTable;
  if (t->before) {
    t->before = false;
    return kEngineOk;
  }
  // At the end the cursor stays on the last record, so a get still works after this code.
  if (t->pos >= t->keys.size()) return kEngineEndOfTable;
  ++t->pos;
  return kEngineOk;
}

short record_prev(TableHandle table) {
  Table* t;
  short code = synced_table(table, &t);
  if (code) return code;
  if (t->keys.size() == 0) return kEngineStartOfTable;
  // A cursor before record pos needs no special step: the record preceding it is pos - 1 either
  // way.
  t->before = false;
  if (t->pos <= 1) return kEngineStartOfTable;
  --t->pos;
  return kEngineOk;
}

short record_goto(TableHandle table, RecordNumber number) {
  Table* t;
  short code = synced_table(table, &t);
  if (code) return code;
  if (t->keys.size() == 0) return kEngineEmptyTable;
  // With 3 records the numbers 1 to 3 are accepted; a refused number leaves the cursor where it
  // was.
  if (number < 1 || static_cast<size_t>(number) > t->keys.size()) return kEngineOutOfRange;
  place_on(*t, static_cast<size_t>(number) - 1);
  return kEngineOk;
}

short record_number(TableHandle table, RecordNumber* out) {
  Table* t;
  short code = check_table(table, &t);
  if (!code && !out) code = kEngineInvalidArgument;
  if (!code) code = sync_table(*t);
  if (code) return code;
  if (t->keys.size() == 0) return kEngineEmptyTable;
  *out = static_cast<RecordNumber>(t->pos);
  return kEngineOk;
}

namespace {

constexpr size_t kReadAhead = 128;

// Reads records rank.. in one statement for a walk; keeps the rows that are
// exactly the keyset's next records.
void read_ahead(Table& t, size_t rank) {
  t.ahead.clear();
  sqlite3_stmt* st = t.select_ahead.get();
  const KeyEntry& e = t.keys.at(rank);
  if (t.schema.keyed) {
    const KeyValue& k = e.key;
    // In SQL a comparison with NULL matches no row, so nothing is read ahead from a blank key and
    // record_get fetches that record by its row id.
    if (k.kind == KeyValue::kBlank) return;
    if (k.kind == KeyValue::kBytes) sqlite3_bind_blob(st, 1, k.bytes.data(), static_cast<int>(k.bytes.size()), SQLITE_STATIC);
    else if (k.kind == KeyValue::kReal) sqlite3_bind_double(st, 1, k.real);
    else sqlite3_bind_int64(st, 1, k.integer);
  } else {
    sqlite3_bind_int64(st, 1, e.rowid);
  }
  sqlite3_bind_int64(st, 2, static_cast<int64_t>(kReadAhead));
  size_t n = t.schema.fields.size();
  t.ahead.first = rank;
  while (t.select_ahead.step() == SQLITE_ROW) {
    size_t r = rank + t.ahead.rows.size();
    // The row must be the one the keyset has at rank r. At the first difference reading stops, and
    // the rows kept so far still match their ranks.
    if (r >= t.keys.size() || sqlite3_column_int64(st, 0) != t.keys.at(r).rowid) break;
    std::vector<FieldValue> row(n);
    for (size_t i = 0; i < n; ++i) read_value(st, static_cast<int>(i + 1), t.schema.fields[i], &row[i]);
    t.ahead.rows.push_back(std::move(row));
  }
  // Ends the statement, which would otherwise hold its read transaction open.
  t.select_ahead.reset();
}

}  // namespace

short record_get(TableHandle table, RecordHandle record) {
  Table* t;
  Recbuf* r;
  short code = check_pair(table, record, &t, &r);
  if (!code) code = sync_table(*t);
  if (code) return code;
  if (t->keys.size() == 0) return kEngineEmptyTable;
  size_t rank = t->pos - 1;
  ReadAhead& ahead = t->ahead;
  // A walk is a get of the rank right after the last one got. Gets at ranks 4 and 5 make the
  // second read up to 128 rows, ranks 5 to 132, and the gets that follow are served from those.
  bool walking = ahead.last_get != SIZE_MAX && rank == ahead.last_get + 1;
  ahead.last_get = rank;
  if (rank < ahead.first || rank >= ahead.first + ahead.rows.size()) {
    ahead.clear();
    if (walking && !t->bulk) read_ahead(*t, rank);
  }
  if (rank >= ahead.first && rank < ahead.first + ahead.rows.size()) {
    // Copied, so changes the caller makes in the buffer do not reach the rows kept for later gets.
    r->values = ahead.rows[rank - ahead.first];
    return kEngineOk;
  }
  sqlite3_stmt* st = t->select_row.get();
  sqlite3_bind_int64(st, 1, t->keys.at(rank).rowid);
  int rc = t->select_row.step();
  if (rc == SQLITE_ROW) {
    for (size_t i = 0; i < t->schema.fields.size(); ++i)
      read_value(st, static_cast<int>(i), t->schema.fields[i], &r->values[i]);
    t->select_row.reset();
    return kEngineOk;
  }
  // No row under this row id means the record went after the keyset was brought up to date.
  return rc == SQLITE_DONE ? kEngineNotFound : code_of(rc, kEngineTableBusy);
}

short record_append(TableHandle table, RecordHandle record) {
  Table* t;
  Recbuf* r;
  short code = check_pair(table, record, &t, &r);
  if (code) return code;
  // During bulk work the write lock is ours, so no other program changed the
  // table: the new key waits with the pending ones until the cursor is needed.
  if (!t->bulk) code = write_begin(*t);
  else if (!(code = bulk_lost(*t)) && t->schema.keyed && r->values[0].blank) settle_keys(*t);
  if (code) return code;
  // The lookup sees only keys in the keyset, which is why a blank key in bulk work has the pending
  // ones settled first. No record is exempt, hence -1.
  if (blank_key_taken(*t, *r, -1)) {
    // Nothing was written; the code makes write_end roll back the transaction, or leave a bulk one
    // open.
    write_end(*t, SQLITE_CONSTRAINT);
    return kEngineKeyViolation;
  }
  bind_record(*t, *r, t->insert_row.get());
  int rc = t->insert_row.step();
  t->insert_row.reset();
  int64_t rowid = sqlite3_last_insert_rowid(t->db.get());
  code = write_end(*t, rc);
  if (code) return code;
  if (t->bulk) {
    // pos is not moved here; settle_keys sets it once the key has its place in the order.
    t->pending.push_back(entry_of(*t, *r, rowid));
    t->before = false;
  } else {
    place_on(*t, t->keys.insert(entry_of(*t, *r, rowid)));
  }
  return kEngineOk;
}

short record_update(TableHandle table, RecordHandle record) {
  Table* t;
  Recbuf* r;
  short code = check_pair(table, record, &t, &r);
  // Bringing the table up to date also settles pending keys, so in bulk work the current record is
  // the one just appended.
  if (!code) code = write_begin(*t);
  if (code) return code;
  if (t->keys.size() == 0) {
    write_end(*t, SQLITE_EMPTY);
    return kEngineEmptyTable;
  }
  size_t rank = t->pos - 1;
  int64_t rowid = t->keys.at(rank).rowid;
  if (blank_key_taken(*t, *r, rowid)) {
    write_end(*t, SQLITE_CONSTRAINT);
    return kEngineKeyViolation;
  }
  bind_record(*t, *r, t->update_row.get());
  // The row id follows the field values as the last parameter: with 5 fields it is number 6.
  sqlite3_bind_int64(t->update_row.get(), static_cast<int>(t->schema.fields.size() + 1), rowid);
  int rc = t->update_row.step();
  t->update_row.reset();
  code = write_end(*t, rc);
  if (code) return code;
  if (t->schema.keyed) {
    // Done only after the write has succeeded, so a failed one leaves the keyset as it was.
    // Erasing first makes the new rank count without the old entry: in 10, 20, 30, changing 20 to
    // 35 gives rank 2, pos 3.
    t->keys.erase(rank);
    rank = t->keys.insert(entry_of(*t, *r, rowid));
  }
  place_on(*t, rank);
  return kEngineOk;
}

short record_delete(TableHandle table) {
  Table* t;
  short code = check_table(table, &t);
  if (!code) code = write_begin(*t);
  if (code) return code;
  if (t->keys.size() == 0) {
    write_end(*t, SQLITE_EMPTY);
    return kEngineEmptyTable;
  }
  size_t rank = t->pos - 1;
  sqlite3_bind_int64(t->delete_row.get(), 1, t->keys.at(rank).rowid);
  int rc = t->delete_row.step();
  t->delete_row.reset();
  code = write_end(*t, rc);
  if (code) return code;
  t->keys.erase(rank);
  size_t n = t->keys.size();
  if (n == 0) {
    t->pos = 0;
    t->before = false;
  } else if (rank < n) {
    t->pos = rank + 1;  // the following record now has the deleted one's number
    // Without this, record_next would skip a record: after number 2 of 3 is deleted, the old
    // number 3 is at pos 2 and has not been visited.
    t->before = true;
  } else {
    t->pos = n;
    t->before = false;
  }
  return kEngineOk;
}

// Bit 1 of mode starts after the current record and bit 2 asks for the closest match. A closest
// match moves the cursor but still returns kEngineNotFound, so kEngineOk always means an equal
// value; without bit 2 a failed search leaves the cursor alone.
short search_field(TableHandle table, RecordHandle record, FieldHandle field, short mode) {
  Table* t;
  Recbuf* r;
  short code = check_pair(table, record, &t, &r);
  if (code) return code;
  if (mode < 0 || mode > 3) return kEngineInvalidArgument;
  if (field < 1 || static_cast<size_t>(field) > t->schema.fields.size()) return kEngineBadFieldHandle;
  code = sync_table(*t);
  if (code) return code;
  size_t n = t->keys.size();
  if (n == 0) return kEngineNotFound;
  const FieldDef& f = t->schema.fields[static_cast<size_t>(field) - 1];
  const FieldValue& value = r->values[static_cast<size_t>(field) - 1];
  bool closest = mode & 2;
  // Searching after the current record starts behind it; right after a delete
  // the current record has not been visited yet and is searched too.
  size_t start = (mode & 1) ? (t->before ? t->pos - 1 : t->pos) : 0;
  if (start >= n) {
    if (closest) place_on(*t, n - 1);
    return kEngineNotFound;
  }

  if (t->schema.keyed && field == 1) {
    // The larger of the two ranks keeps the search behind start. In 10, 20, 30 with the cursor on
    // 20, searching for 10 after it gives max(0, 2) = 2; 30 is not equal, but is where a closest
    // match lands.
    size_t rank = std::max(t->keys.lower_bound_key(key_of(f, value)), start);
    if (rank < n && compare_keys(t->keys.at(rank).key, key_of(f, value)) == 0) {
      place_on(*t, rank);
      return kEngineOk;
    }
    if (closest) place_on(*t, rank < n ? rank : n - 1);
    return kEngineNotFound;
  }

  // Any other field: ask SQLite for the matching rows, take the first in table order.
  std::string col = quote_identifier(f.name);
  // NULL holds the place of the key column, so the columns keep their positions in a table without
  // a key.
  std::string key = t->schema.keyed ? quote_identifier(t->schema.fields[0].name) : std::string("NULL");
  // n stands for nothing found, as real ranks are below it.
  size_t exact = n, above = n;
  for (int pass = 0; pass < (closest ? 2 : 1); ++pass) {
    Statement st;
    // IS also matches NULL with NULL, so a blank value finds blank fields. For the second pass of
    // a blank value any row will do, since rows equal to it were already looked for in the first.
    std::string cond = pass == 0 ? col + " IS ?1" : value.blank ? std::string("1") : col + " > ?1";
    int rc = st.prepare(t->db.get(), "SELECT __seq__, " + key + ", " + col + " FROM data WHERE " + cond);
    if (rc != SQLITE_OK) return code_of(rc, kEngineTableBusy);
    bind_value(st.get(), 1, f, value);
    size_t& best = pass == 0 ? exact : above;
    while ((rc = st.step()) == SQLITE_ROW) {
      KeyEntry e;
      e.rowid = sqlite3_column_int64(st.get(), 0);
      if (t->schema.keyed) {
        FieldValue k;
        read_value(st.get(), 1, t->schema.fields[0], &k);
        e.key = key_of(t->schema.fields[0], k);
      }
      int64_t rank = t->keys.find(e);
      // The rows come in no set order, so the lowest rank from start on is kept. A row missing
      // from the keyset has a negative rank and fails the signed comparison.
      if (rank >= static_cast<int64_t>(start) && static_cast<size_t>(rank) < best) best = static_cast<size_t>(rank);
    }
    if (rc != SQLITE_DONE) return code_of(rc, kEngineTableBusy);
  }
  // An equal value wins even when a greater one comes earlier in the table.
  if (exact < n) {
    place_on(*t, exact);
    return kEngineOk;
  }
  if (closest) place_on(*t, above < n ? above : n - 1);
  return kEngineNotFound;
}
