// What a backend gives the moves along a table's order (cursor_moves.h): the
// steps that read its rows - the records after or from an entry, the record
// before one, the last, one record by itself, the matches of a search, the
// count and the position index. Each backend has one, kept with its tables
// (file/file_table.h, server/pg_engine.h), which works on the backend's own
// state of the table it is given; the moves themselves, the cursor and the
// rows read ahead are the same for both.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/engine/engine.h"
#include "platform/engine/engine_codes.h"
#include "platform/engine/keyset.h"

struct FieldValue;
struct Recbuf;
struct Table;

class RowSource {
 public:
  virtual ~RowSource() = default;
  explicit RowSource(bool reads_ahead = false) : reads_ahead(reads_ahead) {}

  // Brings the table up to date with other programs' changes: the first step
  // of every move.
  virtual short sync(Table& t) const = 0;
  // Reads up to limit records in table order, with their fields, into the
  // rows read ahead (dropped first): from e on, after e (after set), or from
  // the start (no e). first_rank is the number less one of the first row when
  // the position index is built and the caller knows it (SIZE_MAX when not).
  // *any tells whether a row was read.
  virtual short rows(Table& t, const KeyEntry* e, bool after, size_t limit, size_t first_rank, bool* any) const = 0;
  // The last record before e along the table's order (the index not built).
  virtual short before(Table& t, const KeyEntry& e, KeyEntry* out, bool* found) const = 0;
  // The last record of the table (the index not built).
  virtual short last(Table& t, KeyEntry* out, bool* found) const = 0;
  // The number of records (the index not built).
  virtual short count(Table& t, int64_t* out) const = 0;
  // Builds the position index unless it is built; the cursor's number follows.
  virtual short index(Table& t) const = 0;
  // The current record into r by itself; *found false when it is not there.
  virtual short read_current(Table& t, Recbuf& r, bool* found) const = 0;
  // The current record was not there for a get: 0 once the cursor found its
  // place again and the get is to be tried once more, else the get's code.
  virtual short refind(Table&) const { return kEngineNotFound; }
  // The first record whose field is equal to value (kind 0) or greater (kind
  // 1), from the start of the table or after the current record (from it on,
  // right after a delete), with its fields, as the only row read ahead.
  virtual short search_rows(Table& t, FieldHandle field, const FieldValue& value, int kind, bool after_current,
                            bool* found) const = 0;
  // The record of just that key as the only row read ahead, by a way of the
  // backend's own (*done); else the moves read from the key on.
  virtual short key_equal(Table&, const KeyValue&, KeyEntry*, bool* found, bool* done) const {
    *found = *done = false;
    return kEngineOk;
  }

  // A move other than the next record ended the walk.
  virtual void walk_ended(Table&) const {}
  // record_first begins a new walk.
  virtual void walk_begins(Table&) const {}
  // The next record after from by a walk of the backend's own (*used), which
  // places the cursor on it when *found.
  virtual short live_next(Table&, const KeyEntry&, bool* used, bool* found) const {
    *used = *found = false;
    return kEngineOk;
  }
  // Gets the current record into r from such a walk; false when it is not there.
  virtual bool live_get(Table&, Recbuf&) const { return false; }

  // Every read of rows is dear (a round trip): each move reads ahead as a
  // walk would, rather than one row.
  const bool reads_ahead;
};
