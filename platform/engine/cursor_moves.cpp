#include "platform/engine/cursor_moves.h"

#include <algorithm>

namespace {

// A walk reads kReadAheadFirst records ahead at first, twice as many at each
// further read while it goes on, up to 2048.
constexpr size_t kReadAheadMax = 2048;

size_t walk_batch(Table& t) {
  size_t n = t.ahead.batch;
  t.ahead.batch = std::min(n * 2, kReadAheadMax);
  return n;
}

// How many rows a read takes: a walk's next batch, else one record (a first
// batch where every read is a round trip).
size_t read_size(Table& t, bool walking) {
  if (walking) return walk_batch(t);
  return t.source->reads_ahead ? kReadAheadFirst : 1;
}

// A key search through the built position index: the first record whose key
// is not below probe's, after the current record with after_current (from
// the current one right after a delete); false when there is none.
bool indexed_key_from(const Table& t, const KeyEntry& probe, bool after_current, KeyEntry* e) {
  const size_t start = after_current ? (t.before ? t.pos - 1 : t.pos) : 0;
  const size_t rank = std::max(t.keys.lower_bound(probe), start);
  if (rank >= t.keys.size()) return false;
  *e = t.keys.at(rank);
  return true;
}

// The last record before from along the table's order.
short entry_before(Table& t, const KeyEntry& from, KeyEntry* e, bool* found) {
  if (t.indexed) {
    const size_t r = t.keys.lower_bound(from);
    *found = r > 0;
    if (*found) *e = t.keys.at(r - 1);
    return kEngineOk;
  }
  return t.source->before(t, from, e, found);
}

// A closest match that found nothing greater: the last record becomes current.
short place_last(Table& t) {
  if (t.indexed) {
    if (t.keys.size()) place_rank(t, t.keys.size() - 1);
    return kEngineNotFound;
  }
  KeyEntry e;
  bool found = false;
  short code = t.source->last(t, &e, &found);
  if (!code && found) place_entry(t, e);
  return code ? code : kEngineNotFound;
}

// The buffer takes the row's values, the row the buffer's old storage; a
// second get of the record reads it again.
void take_row(Table& t, AheadRow& row, Recbuf& r) {
  r.values.swap(row.values);
  r.missing = row.missing;
  r.rowid = row.entry.rowid;
  row.taken = true;
  t.ahead.got = true;
}

// The key field of a keyed table: the first record whose key is not below the
// searched one (after the current record with after_current). An equal key
// gives 0; else 89, and for a closest match the cursor on that record, or on
// the last record when there is none.
short search_key(Table& t, const KeyValue& key, bool after_current, bool closest) {
  const RowSource& s = *t.source;
  KeyEntry probe{key, INT64_MIN};
  KeyEntry e;
  bool found = false, done = false;
  short code = kEngineOk;
  if (!t.indexed && !after_current && !closest) {
    // Just that key: by the backend's own way, where it has one.
    if ((code = s.key_equal(t, key, &e, &found, &done))) return code;
  }
  if (done) {
  } else if (t.indexed) {
    found = indexed_key_from(t, probe, after_current, &e);
  } else if (after_current && compare_entries(probe, t.cur) <= 0) {
    // The searched key is not above the current record: the search starts
    // with the record after it (or with it, right after a delete).
    if (t.before) {
      e = t.cur;
      found = true;
    } else {
      KeyEntry from = t.cur;
      code = s.rows(t, &from, true, 1, SIZE_MAX, &found);
      if (found) e = t.ahead.rows[0].entry;
    }
  } else {
    code = s.rows(t, &probe, false, 1, SIZE_MAX, &found);
    if (found) e = t.ahead.rows[0].entry;
  }
  if (code) return code;
  bool equal = found && compare_keys(e.key, key) == 0;
  if (!equal && !closest) return kEngineNotFound;
  end_walk(t);
  if (!found) return place_last(t);
  place_entry(t, e);
  return equal ? kEngineOk : kEngineNotFound;
}

// A search on a field other than a keyed table's key: the first record in
// table order with the value, else for a closest match the first with a
// greater value, else the last record.
short search_in_order(Table& t, FieldHandle field, const FieldValue& value, bool after_current, bool closest) {
  const RowSource& s = *t.source;
  bool found = false;
  short code = s.search_rows(t, field, value, 0, after_current, &found);
  if (code) return code;
  if (found) {
    end_walk(t);
    place_entry(t, t.ahead.rows[0].entry);
    return kEngineOk;
  }
  if (!closest) return kEngineNotFound;
  code = s.search_rows(t, field, value, 1, after_current, &found);
  if (code) return code;
  end_walk(t);
  if (!found) return place_last(t);
  place_entry(t, t.ahead.rows[0].entry);
  return kEngineNotFound;
}

}  // namespace

void end_walk(Table& t) {
  t.ahead.got = false;
  t.ahead.walking = false;
  t.ahead.batch = kReadAheadFirst;
}

void place_rank(Table& t, size_t rank) {
  t.pos = rank + 1;
  t.cur = t.keys.at(rank);
  t.has_cur = true;
  t.before = false;
}

void place_entry(Table& t, const KeyEntry& e, bool before) {
  t.cur = e;
  t.has_cur = true;
  t.before = before;
  if (t.indexed) {
    int64_t r = t.keys.find(e);
    t.pos = r >= 0 ? static_cast<size_t>(r) + 1 : 0;
  }
}

void place_none(Table& t) {
  t.has_cur = false;
  t.before = false;
  t.pos = 0;
}

void forget_rows(Table& t) {
  t.keys.clear();
  t.indexed = false;
  t.pending.clear();
  t.ahead.clear();
  t.count = -1;
}

void place_in_index(Table& t) {
  if (!t.has_cur) return;
  const size_t n = t.keys.size();
  if (n == 0) {
    place_none(t);
    return;
  }
  size_t rank = t.keys.lower_bound(t.cur);
  bool went = rank >= n || compare_entries(t.keys.at(rank), t.cur) != 0;
  if (rank >= n) {
    rank = n - 1;
    went = false;  // the last record, on which a next gives the end
  }
  t.pos = rank + 1;
  t.cur = t.keys.at(rank);
  if (went) t.before = true;  // the current record went: the cursor stands before the one after it
}

short move_first(Table& t) {
  const RowSource& s = *t.source;
  short code = s.sync(t);
  if (code) return code;
  if (!t.has_cur) return kEngineEmptyTable;
  end_walk(t);
  s.walk_ended(t);
  s.walk_begins(t);
  if (t.indexed) {
    if (t.keys.size() == 0) return kEngineEmptyTable;
    place_rank(t, 0);
    return kEngineOk;
  }
  bool found = false;
  code = s.rows(t, nullptr, false, read_size(t, s.reads_ahead), SIZE_MAX, &found);
  if (code) return code;
  if (!found) {
    place_none(t);
    return kEngineEmptyTable;
  }
  place_entry(t, t.ahead.rows[0].entry);
  return kEngineOk;
}

short move_next(Table& t) {
  const RowSource& s = *t.source;
  short code = s.sync(t);
  if (code) return code;
  if (!t.has_cur) return kEngineEndOfTable;
  // A next after a get walks on: its reads take the walk's growing batches.
  const bool walking = t.ahead.got || s.reads_ahead;
  const size_t batch = t.ahead.batch;
  end_walk(t);
  if (walking) t.ahead.batch = batch;
  if (t.before) {
    t.before = false;
    t.ahead.walking = walking;
    return kEngineOk;
  }
  if (t.indexed) {
    if (t.pos >= t.keys.size()) {
      s.walk_ended(t);
      return kEngineEndOfTable;
    }
    place_rank(t, t.pos);
  } else {
    int64_t i = t.ahead.find(t.cur.rowid);
    if (i >= 0 && static_cast<size_t>(i) + 1 < t.ahead.rows.size()) {
      place_entry(t, t.ahead.rows[static_cast<size_t>(i) + 1].entry);
    } else {
      // The next record comes with its fields, and a walk reads the records
      // behind it too, or steps along them by the backend's own walk.
      bool found = false, live = false;
      const KeyEntry from = t.cur;
      code = walking ? s.live_next(t, from, &live, &found) : kEngineOk;
      if (!code && !live) code = s.rows(t, &from, true, read_size(t, walking), SIZE_MAX, &found);
      if (code) return code;
      if (!found) {
        s.walk_ended(t);
        return kEngineEndOfTable;
      }
      if (!live) place_entry(t, t.ahead.rows[0].entry);
    }
  }
  t.ahead.walking = walking;
  return kEngineOk;
}

short move_prev(Table& t) {
  const RowSource& s = *t.source;
  if (short code = s.sync(t)) return code;
  if (!t.has_cur) return kEngineStartOfTable;
  end_walk(t);
  s.walk_ended(t);
  t.before = false;
  if (t.indexed) {
    if (t.pos <= 1) return kEngineStartOfTable;
    place_rank(t, t.pos - 2);
    return kEngineOk;
  }
  KeyEntry e;
  bool found = false;
  if (short code = s.before(t, t.cur, &e, &found)) return code;
  if (!found) return kEngineStartOfTable;
  place_entry(t, e);
  return kEngineOk;
}

short move_goto(Table& t, RecordNumber number) {
  const RowSource& s = *t.source;
  short code = s.sync(t);
  if (code) return code;
  if (!t.has_cur) return kEngineEmptyTable;
  if ((code = s.index(t))) return code;
  if (t.keys.size() == 0) return kEngineEmptyTable;
  if (number < 1 || static_cast<size_t>(number) > t.keys.size()) return kEngineOutOfRange;
  end_walk(t);
  place_rank(t, static_cast<size_t>(number) - 1);
  s.walk_ended(t);
  return kEngineOk;
}

short move_number(Table& t, RecordNumber* out) {
  const RowSource& s = *t.source;
  short code = s.sync(t);
  if (code) return code;
  if (!t.has_cur) return kEngineEmptyTable;
  if ((code = s.index(t))) return code;
  if (!t.has_cur) return kEngineEmptyTable;
  *out = static_cast<RecordNumber>(t.pos);
  return kEngineOk;
}

short move_count(Table& t, RecordNumber* out) {
  short code = t.source->sync(t);
  if (code) return code;
  if (t.indexed) {
    *out = static_cast<RecordNumber>(t.keys.size());
    return kEngineOk;
  }
  if (t.count < 0) {
    int64_t n = 0;
    if ((code = t.source->count(t, &n))) return code;
    t.count = n;
  }
  *out = static_cast<RecordNumber>(t.count);
  return kEngineOk;
}

short move_get(Table& t, Recbuf& r) {
  const RowSource& s = *t.source;
  short code = s.sync(t);
  if (code) return code;
  if (!t.has_cur) return kEngineEmptyTable;
  ++t.gets;
  ReadAhead& ahead = t.ahead;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!t.has_cur) return kEngineEmptyTable;
    if (s.live_get(t, r)) {
      ahead.got = true;
      return kEngineOk;
    }
    int64_t i = ahead.find(t.cur.rowid);
    if (i < 0 && ahead.walking) {
      // A walk: the records from the current one on, in one read.
      bool found = false;
      const KeyEntry from = t.cur;
      code = s.rows(t, &from, false, walk_batch(t), t.indexed ? t.pos - 1 : SIZE_MAX, &found);
      if (code) return code;
      i = found && compare_entries(ahead.rows[0].entry, t.cur) == 0 ? 0 : -1;
    }
    if (i >= 0 && !ahead.rows[static_cast<size_t>(i)].taken) {
      take_row(t, ahead.rows[static_cast<size_t>(i)], r);
      return kEngineOk;
    }
    bool found = false;
    if ((code = s.read_current(t, r, &found))) return code;
    if (found) {
      ahead.got = true;
      return kEngineOk;
    }
    // The record went (a change not seen yet): the cursor finds its place
    // again, as after a change seen at the start of the call.
    if ((code = s.refind(t))) return code;
  }
  return kEngineNotFound;
}

short move_search(Table& t, const Recbuf& r, FieldHandle field, short mode) {
  const RowSource& s = *t.source;
  if (short code = s.sync(t)) return code;
  // A search is a move of its own: a walk ends (the table files' buffers read
  // their missing fields, the value searched for among them, first).
  s.walk_ended(t);
  if (!t.has_cur) return kEngineNotFound;
  const FieldDef& f = t.schema.fields[static_cast<size_t>(field) - 1];
  const FieldValue& value = r.values[static_cast<size_t>(field) - 1];
  const bool after_current = mode & 1, closest = mode & 2;
  if (t.schema.keyed && field == 1) return search_key(t, key_of(f, value), after_current, closest);
  return search_in_order(t, field, value, after_current, closest);
}

void place_appended(Table& t, KeyEntry e, bool key_waits) {
  // Rows read ahead stay true unless the new record falls among them.
  auto& rows = t.ahead.rows;
  if (!rows.empty() && compare_entries(e, rows.back().entry) < 0) t.ahead.clear();
  end_walk(t);
  if (!t.indexed) {
    if (t.count >= 0) ++t.count;
    place_entry(t, e);
  } else if (key_waits) {
    t.pending.push_back(e);
    t.cur = std::move(e);
    t.has_cur = true;
    t.before = false;
  } else {
    place_rank(t, t.keys.insert(std::move(e)));
  }
}

void place_updated(Table& t, KeyEntry e, const Recbuf& r, bool rows_as_written) {
  if (compare_keys(e.key, t.cur.key) != 0) {
    // A new key moves the record: the rows read ahead are no longer in order.
    t.ahead.clear();
    if (t.indexed) {
      t.keys.erase(t.pos - 1);
      place_rank(t, t.keys.insert(std::move(e)));
    } else {
      place_entry(t, e);
    }
    return;
  }
  // The row read ahead becomes the record as written.
  int64_t i = t.ahead.find(e.rowid);
  if (i >= 0) {
    AheadRow& row = t.ahead.rows[static_cast<size_t>(i)];
    row.values = r.values;
    if (rows_as_written) {
      row.missing = 0;
      row.taken = false;
    }
  }
  t.before = false;
}

short place_after_delete(Table& t) {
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
  // The following record: among the rows read ahead, else from the table,
  // with its fields, and in a walk with the records behind it.
  if (i >= 0 && static_cast<size_t>(i) + 1 < t.ahead.rows.size()) {
    KeyEntry next = t.ahead.rows[static_cast<size_t>(i) + 1].entry;
    t.ahead.erase(static_cast<size_t>(i));
    place_entry(t, next, true);
    return kEngineOk;
  }
  bool found = false;
  const KeyEntry gone = t.cur;
  short code = t.source->rows(t, &gone, true, read_size(t, t.ahead.got), SIZE_MAX, &found);
  if (code) return code;
  if (found) {
    place_entry(t, t.ahead.rows[0].entry, true);
    return kEngineOk;
  }
  KeyEntry e;
  code = entry_before(t, gone, &e, &found);
  if (code) return code;
  found ? place_entry(t, e) : place_none(t);
  return kEngineOk;
}

KeyValue key_of(const FieldDef& f, const FieldValue& v) {
  KeyValue k;
  if (v.blank) return k;
  switch (f.kind) {
    case 'A':
      k.kind = KeyValue::kBytes;
      k.bytes = v.bytes;
      break;
    case 'N':
    case '$':
      k.kind = KeyValue::kReal;
      k.real = v.real;
      break;
    default:
      k.kind = KeyValue::kInteger;
      k.integer = v.integer;
      break;
  }
  return k;
}
