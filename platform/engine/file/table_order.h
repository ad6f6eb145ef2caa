// Steps along the order of an open table (key order, or insertion order of an
// unkeyed table): through the position index when it is built, else by one
// ordered, limited statement of SQLite each, so that a table can be walked,
// searched and written without reading all its keys first.
#pragma once
#include "platform/engine/cursor_moves.h"
#include "platform/engine/engine_codes.h"
#include "platform/engine/file/file_table.h"

// Each sets *found and gives 0, or gives the engine code of a failure.
short order_last(FileTable& t, KeyEntry* out, bool* found);
// The first record from e on (e itself when it is there), the last before e.
short order_from(FileTable& t, const KeyEntry& e, KeyEntry* out, bool* found);
short order_before(FileTable& t, const KeyEntry& e, KeyEntry* out, bool* found);
// Whether the record of e is there with e's key.
short order_exists(FileTable& t, const KeyEntry& e, bool* found);
// The record with a blank key (keyed tables).
short order_blank_key(FileTable& t, KeyEntry* out, bool* found);

// Reads up to limit records in table order, with their fields, into the rows
// read ahead: from e on, after e (after set), or from the start (no e).
// first_rank is the number of the first row less one when the index has it
// (SIZE_MAX when not): the rows must then agree with the index. *any tells
// whether a row was read.
short order_rows(FileTable& t, const KeyEntry* e, bool after, size_t limit, size_t first_rank, bool* any);

// Builds the position index unless it is built; the cursor's number follows.
short ensure_index(FileTable& t);

// Binds the order value of e (its key, or the rowid of an unkeyed table).
void bind_order(const FileTable& t, sqlite3_stmt* st, int index, const KeyEntry& e);
// The entry of a row whose rowid and key are in these columns.
KeyEntry entry_of_row(const FileTable& t, sqlite3_stmt* st, int seq_column, int key_column);
