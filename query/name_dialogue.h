// The naming box after a query or a statistics: the user types the name to
// save the run under, a name the table already has in the store is
// overwritten only after a question, and the run is saved while the box is
// still up. Esc or an empty name saves nothing.
#pragma once
#include <cstdint>
#include <functional>

#include "tables/table_directory.h"

// Saves the run under the name just typed; overwrite is 1 when the name was
// there before. 0, or 1 after an error was shown.
using SaveUnderName = std::function<int16_t(int16_t overwrite)>;

// Asks for a name of at most name_bytes bytes into name (name_bytes + 1 bytes
// long) and saves it with save; the name is looked up among the sets of table
// in store. 0, or 1 when nothing was saved. The name stays set even when the
// saving failed: it still titles the run's report.
int16_t ask_name_and_save(TableId store, TableId table, char* name, int name_bytes, const SaveUnderName& save);
