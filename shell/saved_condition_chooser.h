// The chooser of a saved condition set: the names of the table's sets in a
// condition table (SEACOND or STACOND) in a list; Enter chooses one, Del offers
// to delete the one under the cursor.
#pragma once
#include <cstdint>

#include "tables/table_directory.h"

// Bytes of a chosen name with its terminator.
constexpr int kChosenNameBytes = 37;

// dest (kChosenNameBytes) with the chosen name, or null when nothing was chosen
// (Esc, no set of the table, an engine error shown, or a set deleted).
char* choose_saved_condition(char* dest, TableId condition_table, TableId table);
