// search_field: the key of a keyed table through the position index or one
// ordered statement; any other field through one ordered, limited statement
// per field and kind of match, prepared at its first use. The record found
// comes with its fields, so that the record_get after it reads nothing more.
#include <algorithm>

#include "platform/engine/backend.h"
#include "platform/engine/engine_codes.h"
#include "platform/engine/file/file_table.h"
#include "platform/engine/file/table_order.h"

namespace {

// How many records along the key's index a search on another field reads
// before it leaves the plan to SQLite.
constexpr int kSearchWindow = 256;

// The search statements of a field (see FieldSearch): with window, the first
// kSearchWindow records from the bound along the key's index (a value that
// is common is found there at once); without, the whole search as SQLite
// plans it (a rare value is found by reading the table rather than by
// fetching every record in key order).
Statement* search_statement(FileTable& t, FieldHandle field, int kind, int from, bool window) {
  size_t f = static_cast<size_t>(field) - 1;
  if (t.searches.size() < t.schema.fields.size()) t.searches.resize(t.schema.fields.size());
  if (!t.searches[f]) t.searches[f] = std::make_unique<FieldSearch>();
  Statement& s = (window ? t.searches[f]->window : t.searches[f]->st)[kind * 4 + from];
  if (!s.get()) {
    std::string cols;
    for (size_t i = 0; i < t.schema.fields.size(); ++i) cols += ", " + quote_identifier(t.schema.fields[i].name);
    std::string col = quote_identifier(t.schema.fields[f].name);
    std::string ord = t.schema.keyed ? quote_identifier(t.schema.fields[0].name) : std::string("__seq__");
    std::string cond = kind == 0 ? col + " IS ?1" : "(" + col + " > ?1 OR ?1 IS NULL)";
    static const char* const kFrom[] = {"", " > ?2", " >= ?2", " IS NOT NULL"};
    const std::string bound = from ? ord + kFrom[from] : "";
    int rc = SQLITE_ERROR;
    if (window) {
      // The window is a co-routine of SQLite's: its rows come in its order,
      // and the first that matches ends it.
      rc = s.prepare(t.db.get(), "SELECT * FROM (SELECT __seq__" + cols + " FROM data INDEXED BY data_key" +
                                     (from ? " WHERE " + bound : "") + " ORDER BY " + ord + " LIMIT " +
                                     std::to_string(kSearchWindow) + ") WHERE " + cond + " LIMIT 1");
    } else {
      rc = s.prepare(t.db.get(), "SELECT __seq__" + cols + " FROM data WHERE " + cond + (from ? " AND " + bound : "") +
                                     " ORDER BY " + ord + " LIMIT 1");
    }
    if (rc != SQLITE_OK) return nullptr;
  }
  return &s;
}

// The first record whose field is equal (kind 0) or greater (kind 1), from
// the start of the table, or after the current record (from the current
// record on, right after a delete); it comes with its fields into the rows
// read ahead.
short search_rows(FileTable& t, FieldHandle field, const FieldValue& value, int kind, bool after_current, bool* found) {
  int from = 0;
  if (after_current) {
    bool blank = t.schema.keyed && t.cur.key.kind == KeyValue::kBlank;
    from = t.before ? (blank ? 0 : 2) : (blank ? 3 : 1);
  }
  t.ahead.clear();
  // A keyed table: first the window along the key's index, then, when the
  // record is not there, the whole search as SQLite plans it.
  Statement* s = nullptr;
  int rc = SQLITE_DONE;
  for (bool window : {true, false}) {
    if (window && !t.schema.keyed) continue;
    s = search_statement(t, field, kind, from, window);
    if (!s) return kEngineTableBusy;
    sqlite3_stmt* st = s->get();
    bind_value(st, 1, t.schema.fields[static_cast<size_t>(field) - 1], value);
    if (from == 1 || from == 2) bind_order(t, st, 2, t.cur);
    rc = s->step();
    if (rc != SQLITE_DONE) break;
  }
  sqlite3_stmt* st = s->get();
  *found = rc == SQLITE_ROW;
  if (*found) {
    AheadRow& row = t.ahead.add();
    row.entry = entry_of_row(t, st, 0, 1);
    row.values.resize(t.schema.fields.size());
    for (size_t i = 0; i < t.schema.fields.size(); ++i)
      read_value(st, static_cast<int>(i + 1), t.schema.fields[i], &row.values[i]);
    row.taken = false;
  }
  s->reset();
  return rc == SQLITE_ROW || rc == SQLITE_DONE ? kEngineOk : code_of(rc, kEngineTableBusy);
}

// A closest match that found nothing greater: the last record becomes current.
short place_last(FileTable& t) {
  KeyEntry e;
  bool found = false;
  short code = order_last(t, &e, &found);
  if (!code && found) place_entry(t, e);
  return code ? code : kEngineNotFound;
}

// The key field of a keyed table: the first record whose key is not below the
// searched one (after the current record with after_current).
short search_key(FileTable& t, const KeyValue& key, bool after_current, bool closest) {
  KeyEntry probe{key, INT64_MIN};
  KeyEntry e;
  bool found = false;
  short code = kEngineOk;
  if (t.indexed) {
    found = indexed_key_from(t, probe, after_current, &e);
  } else if (after_current && compare_entries(probe, t.cur) <= 0) {
    // The searched key is not above the current record: the search starts
    // with the record after it (or with it, right after a delete).
    if (t.before) {
      e = t.cur;
      found = true;
    } else {
      KeyEntry from = t.cur;
      code = order_rows(t, &from, true, 1, SIZE_MAX, &found);
      if (found) e = t.ahead.rows[0].entry;
    }
  } else {
    code = order_rows(t, &probe, false, 1, SIZE_MAX, &found);
    if (found) e = t.ahead.rows[0].entry;
  }
  if (code) return code;
  return place_key_found(t, e, found, key, closest, [&] { return place_last(t); });
}

short file_search(TableHandle table, RecordHandle record, FieldHandle field, short mode) {
  FileTable* t = file_table_of(table);
  if (short code = sync_table(*t)) return code;
  // A search is a move of its own: the buffers read their missing fields (the
  // value searched for among them) and the snapshot of a walk goes.
  release_snapshot(*t);
  // Any other field than the key: one ordered, limited statement.
  return search_table(
      *t, *recbuf_of(record), field, mode,
      [&](const KeyValue& key, bool after_current, bool closest) {
        return search_key(*t, key, after_current, closest);
      },
      [&](const FieldValue& value, int kind, bool after_current, bool* found) {
        return search_rows(*t, field, value, kind, after_current, found);
      },
      [&] { return place_last(*t); });
}

}  // namespace

void file_search_ops(EngineBackend& b) { b.search_field = file_search; }
