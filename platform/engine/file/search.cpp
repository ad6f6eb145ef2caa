// The matches of a search on a field other than a keyed table's key: one
// ordered, limited statement per field and kind of match, prepared at its
// first use. The record found comes with its fields, so that the record_get
// after it reads nothing more.
#include <algorithm>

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

}  // namespace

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
