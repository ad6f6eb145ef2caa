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

// The statements of a search (see FieldSearch), in the order they are tried.
// kWindow: the first kSearchWindow records from the bound along the key's
// index (a value that is common is found there at once). kPlan: the whole
// search as SQLite plans it. From a record on, that plan walks the key's
// index itself; from the start of the table it reads the whole table and
// sorts what matches (a value that no record has, or one first met far along
// the key, is found by reading the table rather than by fetching every record
// in key order). Between the two, from the start: kProbe looks whether one
// among the first records in the table's own order matches; when one does,
// the value is frequent enough to be met soon along the key too, and kReach
// walks the key's index further.
enum class Step { kWindow, kProbe, kReach, kPlan };

// The probe reads half as many records as the table has pages (about a
// hundredth of the table, at some fifty records a page), the reach a quarter
// as many along the key's index (a record read there costs about half what a
// page read in order does: the reach costs at most a sixth of reading the
// whole table, and only for a value the probe met).
int64_t pages_of(FileTable& t) {
  Statement pages;
  if (pages.prepare(t.db.get(), "PRAGMA page_count") != SQLITE_OK || pages.step() != SQLITE_ROW) return 0;
  return sqlite3_column_int64(pages.get(), 0);
}

Statement* search_statement(FileTable& t, FieldHandle field, int kind, int from, Step step) {
  size_t f = static_cast<size_t>(field) - 1;
  if (t.searches.size() < t.schema.fields.size()) t.searches.resize(t.schema.fields.size());
  if (!t.searches[f]) t.searches[f] = std::make_unique<FieldSearch>();
  FieldSearch& search = *t.searches[f];
  Statement& s = step == Step::kProbe   ? search.probe[kind]
                 : step == Step::kReach ? search.reach[kind]
                 : step == Step::kPlan  ? search.st[kind * 4 + from]
                                        : search.window[kind * 4 + from];
  if (!s.get()) {
    std::string cols;
    for (size_t i = 0; i < t.schema.fields.size(); ++i) cols += ", " + quote_identifier(t.schema.fields[i].name);
    std::string col = quote_identifier(t.schema.fields[f].name);
    std::string ord = t.schema.keyed ? quote_identifier(t.schema.fields[0].name) : std::string("__seq__");
    std::string cond = kind == 0 ? col + " IS ?1" : "(" + col + " > ?1 OR ?1 IS NULL)";
    static const char* const kFrom[] = {"", " > ?2", " >= ?2", " IS NOT NULL"};
    const std::string bound = from ? ord + kFrom[from] : "";
    const int64_t pages = step == Step::kProbe || step == Step::kReach ? pages_of(t) : 0;
    int rc = SQLITE_ERROR;
    if (step == Step::kPlan) {
      rc = s.prepare(t.db.get(), "SELECT __seq__" + cols + " FROM data WHERE " + cond + (from ? " AND " + bound : "") +
                                     " ORDER BY " + ord + " LIMIT 1");
    } else if (step == Step::kProbe) {
      rc = s.prepare(t.db.get(), "SELECT 1 FROM (SELECT " + col + " FROM data LIMIT " +
                                     std::to_string(std::max<int64_t>(kSearchWindow, pages / 2)) + ") WHERE " + cond +
                                     " LIMIT 1");
    } else {
      // The window is a co-routine of SQLite's: its rows come in its order,
      // and the first that matches ends it.
      const int64_t limit = step == Step::kReach ? std::max<int64_t>(kSearchWindow, pages / 4) : kSearchWindow;
      rc = s.prepare(t.db.get(), "SELECT * FROM (SELECT __seq__" + cols + " FROM data INDEXED BY data_key" +
                                     (from ? " WHERE " + bound : "") + " ORDER BY " + ord + " LIMIT " +
                                     std::to_string(limit) + ") WHERE " + cond + " LIMIT 1");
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
  // A keyed table: first the window along the key's index, from the start
  // also the probe and the reach, then, when the record is not there, the
  // whole search as SQLite plans it; a table without a key, that plan only
  // (its own order is its rowid's).
  Statement* s = nullptr;
  int rc = SQLITE_DONE;
  // Runs the statement of a step: rc its first result.
  auto run = [&](Step step) {
    s = search_statement(t, field, kind, from, step);
    if (!s) return false;
    sqlite3_stmt* st = s->get();
    bind_value(st, 1, t.schema.fields[static_cast<size_t>(field) - 1], value);
    if (from == 1 || from == 2) bind_order(t, st, 2, t.cur);
    rc = s->step();
    return true;
  };
  if (t.schema.keyed) {
    if (!run(Step::kWindow)) return kEngineTableBusy;
    if (rc == SQLITE_DONE && from == 0) {
      if (!run(Step::kProbe)) return kEngineTableBusy;
      s->reset();
      // A record matches early in the table's own order: the reach looks for
      // the first along the key; else the value is rare, or no record has it.
      if (rc == SQLITE_ROW && !run(Step::kReach)) return kEngineTableBusy;
    }
  }
  if (rc == SQLITE_DONE && !run(Step::kPlan)) return kEngineTableBusy;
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
