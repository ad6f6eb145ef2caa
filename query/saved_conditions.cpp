/*
 * Loads, looks up, stores and deletes named sets of per-field flags, each set being one record of
 * a store table. An operation opens its store and, where it has to search, goes to the first
 * record and lets find_saved_set walk on from there. The record at which that walk stops is the
 * current one, and the read, update or delete that follows relies on this. Engine results go
 * through a FirstFailure, so several steps can run in a row and be judged by one test at the end.
 */
#include "query/saved_conditions.h"

#include <cstring>

#include "query/query.h"
#include "screen/fixed_text.h"
#include "tables/error_code.h"
#include "tables/first_failure.h"
#include "tables/open_table.h"

namespace {

enum : FieldHandle { kConditionField = 3, kDisplayField = 4 };

// The first field_count characters of a flag string; missing ones are '0'.
void read_flags(RecordHandle record, FieldHandle field, int16_t field_count, char* flags, FirstFailure& failure) {
  // The result is dropped here because failure remembers it; load_saved_flags tests it before it
  // returns.
  char text[128] = {};
  (void)failure.ok(get_alpha(record, field, sizeof text, text));
  const size_t length = std::strlen(text);
  // With field_count 5 and the text "101" the flags become "10100", and '0' fills the rest up to
  // kSchemaMaxFields. The array needs one byte more than that for the terminator.
  for (int i = 0; i < kSchemaMaxFields; ++i)
    flags[i] = i < field_count && static_cast<size_t>(i) < length ? text[i] : '0';
  flags[kSchemaMaxFields] = '\0';
}

// Only an exact '1' counts, and only within field_count: "1x11" with three fields gives 2.
int8_t count_ones(const char* flags, int16_t field_count) {
  int8_t n = 0;
  for (int i = 0; i < field_count && i < kSchemaMaxFields; ++i) n = static_cast<int8_t>(n + (flags[i] == '1'));
  return n;
}

// Deletes (table, name) from one store; 0, or 1 after an error was shown.
int16_t delete_from(TableId store_id, TableId table, const char* name) {
  FirstFailure failure;
  OpenTable store;
  if (!failure.ok(store.open(table_name(store_id)))) return 1;
  if (!failure.ok(record_first(store.table()))) return 1;
  // A name that is not there leaves failure clear, so the result is still 0; a read error during
  // the walk gives 1.
  if (find_saved_set(store, table, name, failure)) (void)failure.ok(record_delete(store.table()));
  if (failure.failed()) return 1;
  return failure.ok(store.close()) ? 0 : 1;
}

}  // namespace

// The current record is tested too, so the caller must have gone to the first record, or the sets
// before the current one are missed.
bool find_saved_set(const OpenTable& store, TableId table, const char* name, FirstFailure& failure) {
  for (;;) {
    short id = 0;
    char text[128] = {};
    if (!failure.ok(record_get(store.table(), store.record()))) return false;
    if (!failure.ok(get_short(store.record(), kSavedTableField, &id))) return false;
    if (!failure.ok(get_alpha(store.record(), kSavedNameField, sizeof text, text))) return false;
    // Both must match, since two tables may each have a set of the same name.
    if (id == table && std::strcmp(text, name) == 0) return true;
    // The code is not passed to failure: reaching the end is the ordinary outcome for an unknown
    // name.
    if (record_next(store.table()) != 0) return false;  // 101 at the end
  }
}

int16_t load_saved_flags(Query& query, const char* name, TableId store_id) {
  FirstFailure failure;
  OpenTable store;
  if (!failure.ok(store.open(table_name(store_id)))) return 1;
  if (!failure.ok(record_first(store.table()))) return 1;  // an empty store too
  if (!find_saved_set(store, static_cast<TableId>(query.table_id), name, failure)) {
    // find_saved_set returns false both for a missing set and for a read error; the test keeps a
    // second message from following the first.
    if (!failure.failed()) show_error(kErrNoSavedQuery);
    return 1;
  }
  // Up to here the query is untouched; a read error after this returns 1 with the name and flags
  // already replaced.
  copy_text(query.name, sizeof query.name, name);
  read_flags(store.record(), kConditionField, query.field_count, query.condition_flags, failure);
  read_flags(store.record(), kDisplayField, query.field_count, query.display_flags, failure);
  // Only the table's own fields count: a longer or stray-character flag string
  // must not promise conditions that are never made.
  query.condition_count = count_ones(query.condition_flags, query.field_count);
  query.display_count = count_ones(query.display_flags, query.field_count);
  if (failure.failed()) return 1;
  return failure.ok(store.close()) ? 0 : 1;
}

SavedName saved_name_exists(TableId store_id, TableId table, const char* name) {
  FirstFailure failure;
  OpenTable store;
  if (!failure.ok(store.open(table_name(store_id)))) return SavedName::kError;
  const ErrorCode first = record_first(store.table());
  // Tested before failure sees the code, so that an empty store is an answer for the caller and
  // not an error on the screen.
  if (first == kEngineEmptyTable) return SavedName::kEmptyStore;
  if (!failure.ok(first)) return SavedName::kError;
  const bool found = find_saved_set(store, table, name, failure);
  // The close comes first in the test, so it is tried even when the walk has failed.
  if (!failure.ok(store.close()) || failure.failed()) return SavedName::kError;
  return found ? SavedName::kFound : SavedName::kNotFound;
}

// Without overwrite there is no search and a record is appended, so the caller must know from
// saved_name_exists that the name is free, or the table gets two sets of that name.
int16_t store_saved_flags(const Query& query, int16_t overwrite, TableId store_id) {
  FirstFailure failure;
  OpenTable store;
  if (!failure.ok(store.open(table_name(store_id)))) return 1;
  bool replace = false;
  if (overwrite) {
    if (!failure.ok(record_first(store.table()))) return 1;
    replace = find_saved_set(store, static_cast<TableId>(query.table_id), query.name, failure);
    if (failure.failed()) return 1;
  }
  // The arrays are zeroed and one byte longer than the limit, so n copied flags are always
  // followed by a terminator.
  const int16_t n = query.field_count < kSchemaMaxFields ? query.field_count : kSchemaMaxFields;
  char conditions[kSchemaMaxFields + 1] = {};
  char display[kSchemaMaxFields + 1] = {};
  std::memcpy(conditions, query.condition_flags, static_cast<size_t>(n));
  std::memcpy(display, query.display_flags, static_cast<size_t>(n));
  (void)failure.ok(put_short(store.record(), kSavedTableField, query.table_id));
  (void)failure.ok(put_alpha(store.record(), kSavedNameField, query.name));
  (void)failure.ok(put_alpha(store.record(), kConditionField, conditions));
  (void)failure.ok(put_alpha(store.record(), kDisplayField, display));
  // A set deleted since the name was looked up is saved anew rather than lost.
  if (!failure.failed())
    (void)failure.ok(replace ? record_update(store.table(), store.record())
                             : record_append(store.table(), store.record()));
  if (failure.failed()) return 1;
  return failure.ok(store.close()) ? 0 : 1;
}

SavedSet::SavedSet(TableId set_table, const char* set_name, int16_t set_store)
    : table(set_table), name{}, store(set_store) {
  copy_text(name, sizeof name, set_name);
}

int16_t delete_saved_set(const SavedSet& set) {
  const TableId table = set.table;
  switch (set.store) {
    case kSavedQuery: return delete_from(kSavedQuery, table, set.name);
    case kSavedStatistics:
      // If the parameters cannot be deleted, the query conditions are left in place.
      if (delete_from(kSavedStatistics, table, set.name)) return 1;
      return delete_from(kSavedQueryConditions, table, set.name);
    default: return 1;
  }
}
