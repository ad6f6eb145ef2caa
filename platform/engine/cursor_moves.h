// The moves along a table's order that both backends make alike: the
// cursor placed on a rank of the position index or on an entry, the end of
// a walk, and the moves of a delete, a goto and a search, given what reads
// the table (the backend's own steps along its order).
#pragma once
#include "platform/engine/engine_codes.h"
#include "platform/engine/engine_state.h"

// Rows a walk reads ahead at first.
constexpr size_t kReadAheadFirst = 128;
// Every move but record_next ends a walk.
void end_walk(Table& t);

// A key search through the built position index: the first record whose key
// is not below probe's, after the current record with after_current (from
// the current one right after a delete); false when there is none.
bool indexed_key_from(const Table& t, const KeyEntry& probe, bool after_current, KeyEntry* e);

// The cursor on the record at rank (the index is built), on e, or nowhere (empty table).
void place_rank(Table& t, size_t rank);
void place_entry(Table& t, const KeyEntry& e, bool before = false);
void place_none(Table& t);

// After the current record was deleted: the record that followed it becomes
// current, the cursor standing before it; when it was the last, the new last
// record; on an emptied table nowhere. following(gone, &found) reads the
// records after gone into the rows read ahead; before(gone, &e, &found) finds
// the last record before gone.
template <class Following, class Before>
short place_after_delete(Table& t, Following following, Before before) {
  int64_t i = t.ahead.find(t.cur.rowid);
  if (t.indexed) {
    if (i >= 0) t.ahead.erase(static_cast<size_t>(i));
    size_t rank = t.pos - 1;
    t.keys.erase(rank);
    size_t n = t.keys.size();
    if (n == 0) {
      place_none(t);
    } else if (rank < n) {
      place_rank(t, rank);  // the following record now has the deleted one's number
      t.before = true;
    } else {
      place_rank(t, n - 1);
    }
    return kEngineOk;
  }
  if (t.count > 0) --t.count;
  // The following record: among the rows read ahead, else from the table.
  if (i >= 0 && static_cast<size_t>(i) + 1 < t.ahead.rows.size()) {
    KeyEntry next = t.ahead.rows[static_cast<size_t>(i) + 1].entry;
    t.ahead.erase(static_cast<size_t>(i));
    place_entry(t, next, true);
    return kEngineOk;
  }
  bool found = false;
  KeyEntry gone = t.cur;
  short code = following(gone, &found);
  if (code) return code;
  if (found) {
    place_entry(t, t.ahead.rows[0].entry, true);
    return kEngineOk;
  }
  KeyEntry e;
  code = before(gone, &e, &found);
  if (code) return code;
  found ? place_entry(t, e) : place_none(t);
  return kEngineOk;
}

// record_goto and record_number on a table that is not empty (has_cur):
// index() builds the position index.
template <class Index>
short place_number(Table& t, RecordNumber number, Index index) {
  if (short code = index()) return code;
  if (t.keys.size() == 0) return kEngineEmptyTable;
  if (number < 1 || static_cast<size_t>(number) > t.keys.size()) return kEngineOutOfRange;
  end_walk(t);
  place_rank(t, static_cast<size_t>(number) - 1);
  return kEngineOk;
}
template <class Index>
short current_number(Table& t, RecordNumber* out, Index index) {
  if (short code = index()) return code;
  if (!t.has_cur) return kEngineEmptyTable;
  *out = static_cast<RecordNumber>(t.pos);
  return kEngineOk;
}

// A search on a field other than a keyed table's key: the first record in
// table order with the value (rows(kind 0)), else for a closest match the
// first with a greater value (rows(kind 1)), else the last record (last()).
// rows(kind, &found) leaves the record found first among the rows read ahead.
template <class Rows, class Last>
short search_in_order(Table& t, bool closest, Rows rows, Last last) {
  bool found = false;
  short code = rows(0, &found);
  if (code) return code;
  if (found) {
    end_walk(t);
    place_entry(t, t.ahead.rows[0].entry);
    return kEngineOk;
  }
  if (!closest) return kEngineNotFound;
  code = rows(1, &found);
  if (code) return code;
  end_walk(t);
  if (!found) return last();
  place_entry(t, t.ahead.rows[0].entry);
  return kEngineNotFound;
}

// The end of a search on the key: e (found) is the first record whose key is
// not below key. An equal key gives 0; else 89, and for a closest match the
// cursor on e, or on the last record (last()) when there is no such record.
template <class Last>
short place_key_found(Table& t, const KeyEntry& e, bool found, const KeyValue& key, bool closest, Last last) {
  bool equal = found && compare_keys(e.key, key) == 0;
  if (!equal && !closest) return kEngineNotFound;
  end_walk(t);
  if (!found) return last();
  place_entry(t, e);
  return equal ? kEngineOk : kEngineNotFound;
}

// search_field on a table brought up to date: on the key field of a keyed
// table key(key, after_current, closest), else the first record in table
// order with the value, as for search_in_order, where rows(value, kind,
// after_current, &found) reads the records that match. Searching after the
// current record starts behind it; right after a delete the current record
// has not been visited yet and is searched too.
template <class Key, class Rows, class Last>
short search_table(Table& t, const Recbuf& r, FieldHandle field, short mode, Key key, Rows rows, Last last) {
  if (!t.has_cur) return kEngineNotFound;
  const FieldDef& f = t.schema.fields[static_cast<size_t>(field) - 1];
  const FieldValue& value = r.values[static_cast<size_t>(field) - 1];
  const bool after_current = mode & 1, closest = mode & 2;
  if (t.schema.keyed && field == 1) return key(key_of(f, value), after_current, closest);
  return search_in_order(
      t, closest, [&](int kind, bool* found) { return rows(value, kind, after_current, found); }, last);
}

// record_prev on a table brought up to date. leaving() is called once the
// walk has ended (before the cursor moves); before(from, &e, &found) finds
// the last record before from along the table's order.
template <class Leaving, class Before>
short move_prev(Table& t, Leaving leaving, Before before) {
  if (!t.has_cur) return kEngineStartOfTable;
  end_walk(t);
  leaving();
  t.before = false;
  if (t.indexed) {
    if (t.pos <= 1) return kEngineStartOfTable;
    place_rank(t, t.pos - 2);
    return kEngineOk;
  }
  KeyEntry e;
  bool found = false;
  if (short code = before(t.cur, &e, &found)) return code;
  if (!found) return kEngineStartOfTable;
  place_entry(t, e);
  return kEngineOk;
}
