// The saved condition sets: SEACOND (35) holds the saved queries, SSEACOND (36)
// the query conditions of the saved statistics, STACOND (37) the statistics'
// own parameters. A record names its table (field 1, short) and the set (field
// 2); in SEACOND and SSEACOND fields 3 and 4 are the condition and the display
// flags, one '1' or '0' per field of the table. Records are found by walking
// the store from its first record; each (table, name) has one record.
#pragma once
#include <cstdint>

#include "platform/engine/engine.h"
#include "tables/first_failure.h"
#include "tables/open_table.h"
#include "tables/table_directory.h"
#include "tables/table_schema.h"

class Query;

// The two fields every store begins with.
enum : FieldHandle { kSavedTableField = 1, kSavedNameField = 2 };

// Walks the store from its current record to the record of (table, name): true
// with that record current, false at the end or after a read error (shown
// through failure).
bool find_saved_set(const OpenTable& store, TableId table, const char* name, FirstFailure& failure);

enum class SavedName : int16_t { kNotFound, kFound, kEmptyStore, kError };

// Fills the query's name, flags and counts from the set saved under name in
// store (35 or 36): 0, or 1 after an error was shown (150 when there is no such set).
int16_t load_saved_flags(Query& query, const char* name, TableId store);
// Whether the table has a set of that name in store; kError after an error was shown.
SavedName saved_name_exists(TableId store, TableId table, const char* name);
// Writes the query's flags under its name: a new record, or with overwrite the
// record of that name in its place. 0, or 1 after an error was shown.
int16_t store_saved_flags(const Query& query, int16_t overwrite, TableId store);

// A set to be deleted, as the chooser hands it over: the table it belongs to,
// its name and its store (35 a saved query, 37 a saved statistics).
struct SavedSet {
  SavedSet(TableId set_table, const char* set_name, int16_t set_store);
  TableId table;
  char name[37];
  int16_t store;
};

// Removes the set (for a statistics also its query conditions in SSEACOND); a
// name not found deletes nothing. 0, or 1 after an error was shown.
int16_t delete_saved_set(const SavedSet& set);
