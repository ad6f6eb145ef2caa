// The moves along a table's order, written once for both backends over the
// row source each backend's table carries (row_source.h): the first, next and
// previous record, a record by its number, the get of the current record, the
// searches, and where the cursor stands after a write. The cursor moves along
// the position index once that is built, else along the rows the source reads;
// a walk reads records ahead in growing batches, and the engine's own writes
// keep what was read ahead true.
#pragma once
#include "platform/engine/engine_codes.h"
#include "platform/engine/engine_state.h"
#include "platform/engine/row_source.h"

// Rows a walk reads ahead at first.
constexpr size_t kReadAheadFirst = 128;
// Every move but record_next ends a walk.
void end_walk(Table& t);

// The cursor on the record at rank (the index is built), on e, or nowhere (empty table).
void place_rank(Table& t, size_t rank);
void place_entry(Table& t, const KeyEntry& e, bool before = false);
void place_none(Table& t);
// The table changed elsewhere: the position index, the keys waiting for it,
// the rows read ahead and the count go (the cursor's entry stays).
void forget_rows(Table& t);
// Once the position index was built: the cursor on its record there; when that
// went, before the record that took its place, or on the last record.
void place_in_index(Table& t);

// The calls of engine.h on an open table, its handle and arguments checked by
// the front: each brings the table up to date first.
short move_first(Table& t);
short move_next(Table& t);
short move_prev(Table& t);
short move_goto(Table& t, RecordNumber number);
short move_number(Table& t, RecordNumber* out);
short move_count(Table& t, RecordNumber* out);
short move_get(Table& t, Recbuf& r);
short move_search(Table& t, const Recbuf& r, FieldHandle field, short mode);

// Where the cursor stands after a write of ours (the table up to date).
// An append of the record of e: on it; with key_waits its key waits among the
// pending ones (bulk work) while the index is built.
void place_appended(Table& t, KeyEntry e, bool key_waits);
// An update of the current record to r, e its new entry. With rows_as_written
// a row read ahead of it becomes the record as written, for the next get.
void place_updated(Table& t, KeyEntry e, const Recbuf& r, bool rows_as_written);
// After the current record was deleted: the record that followed it becomes
// current, the cursor standing before it; when it was the last, the new last
// record; on an emptied table nowhere.
short place_after_delete(Table& t);
