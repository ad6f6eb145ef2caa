// The STACOND record of a named statistics: one per (table, name), found by
// walking the store from its first record.
#pragma once
#include <cstdint>

#include "stats/statistics_parameters.h"
#include "tables/table_directory.h"

enum class StoredStatistics : int16_t { kFound, kNotFound, kError };

// The parameters stored for (table, name); kError after an error was shown.
StoredStatistics read_stored_statistics(TableId table, const char* name, StoredParameters* out);
// Writes the record of (table, name): the record of that name is updated where
// there is one, else a record is appended. 0, or 1 after an error was shown.
int16_t write_stored_statistics(TableId table, const char* name, const StoredParameters& p);
