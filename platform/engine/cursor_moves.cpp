#include "platform/engine/cursor_moves.h"

#include <algorithm>

void end_walk(Table& t) {
  t.ahead.got = false;
  t.ahead.walking = false;
  t.ahead.batch = kReadAheadFirst;
}

bool indexed_key_from(const Table& t, const KeyEntry& probe, bool after_current, KeyEntry* e) {
  const size_t start = after_current ? (t.before ? t.pos - 1 : t.pos) : 0;
  const size_t rank = std::max(t.keys.lower_bound(probe), start);
  if (rank >= t.keys.size()) return false;
  *e = t.keys.at(rank);
  return true;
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
