/*
 * Loads and saves the parameters of a named statistics as one record of the saved-statistics
 * table. Reading and writing both open the table, let find_record make the wanted record current,
 * and pass engine codes through one FirstFailure. Its state matters after the search, because a
 * false result alone does not tell a missing record from an error.
 */
#include "stats/statistics_store.h"

#include "platform/engine/engine_codes.h"
#include "query/saved_conditions.h"
#include "tables/first_failure.h"
#include "tables/open_table.h"

namespace {

enum : FieldHandle { kGroupingField = 3, kCountedField = 4, kTimeField = 5 };

// Walks STACOND from its first record to the record of (table, name): true
// with that record current; false at the end, in an empty store or after an
// error (shown through failure).
bool find_record(const OpenTable& store, TableId table, const char* name, FirstFailure& failure) {
  // The empty-table code is tested before failure.ok sees it, so an empty store counts as not
  // found and a first write can append.
  const ErrorCode first = record_first(store.table());
  if (first == kEngineEmptyTable) return false;
  if (!failure.ok(first)) return false;
  return find_saved_set(store, table, name, failure);
}

}  // namespace

StoredStatistics read_stored_statistics(TableId table, const char* name, StoredParameters* out) {
  FirstFailure failure;
  OpenTable store;
  if (!failure.ok(store.open(table_name(kSavedStatistics)))) return StoredStatistics::kError;
  if (!find_record(store, table, name, failure))
    return failure.failed() ? StoredStatistics::kError : StoredStatistics::kNotFound;
  char grouping[32] = {}, counted[32] = {}, time[32] = {};
  (void)failure.ok(get_alpha(store.record(), kGroupingField, sizeof grouping, grouping));
  (void)failure.ok(get_alpha(store.record(), kCountedField, sizeof counted, counted));
  (void)failure.ok(get_alpha(store.record(), kTimeField, sizeof time, time));
  // The store is closed before decoding, so a failed close gives kError and leaves out unchanged.
  if (failure.failed() || !failure.ok(store.close())) return StoredStatistics::kError;
  // A record too short for its values is as good as none.
  return decode_stored_statistics(grouping, counted, time, out) ? StoredStatistics::kFound
                                                                : StoredStatistics::kNotFound;
}

int16_t write_stored_statistics(TableId table, const char* name, const StoredParameters& p) {
  FirstFailure failure;
  OpenTable store;
  if (!failure.ok(store.open(table_name(kSavedStatistics)))) return 1;
  const bool replace = find_record(store, table, name, failure);
  // Without this check a failed search would look like a missing name, and a second record could
  // be appended for it.
  if (failure.failed()) return 1;
  const StoredTexts texts = encode_stored_statistics(p);
  (void)failure.ok(put_short(store.record(), kSavedTableField, table));
  (void)failure.ok(put_alpha(store.record(), kSavedNameField, name));
  (void)failure.ok(put_alpha(store.record(), kGroupingField, texts.grouping));
  (void)failure.ok(put_alpha(store.record(), kCountedField, texts.counted));
  (void)failure.ok(put_alpha(store.record(), kTimeField, texts.time));
  // A field that could not be put stops the write, so no partly filled record is stored.
  if (!failure.failed())
    (void)failure.ok(replace ? record_update(store.table(), store.record())
                             : record_append(store.table(), store.record()));
  if (failure.failed()) return 1;
  // A failed close also returns 1, although the update or append before it succeeded.
  return failure.ok(store.close()) ? 0 : 1;
}
