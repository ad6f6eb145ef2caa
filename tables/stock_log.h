// STOCKLOG, a table of this system's own beside STORE that the DOS program's
// layouts never name: it records what changes the stock's figures without a
// note (a stock set by hand, a note table cleared), so that the ledger check
// can tell normal work from a fault. Writing it is best effort: a failure
// changes nothing else and is not shown.
#pragma once
#include <string>

#include "tables/table_directory.h"

// Its name, beside the table of id (STORE's folder for the stock tables).
std::string stock_log_name(TableId beside);

// A goods' stock set by hand from before to after.
void stock_log_stock_set(const char* goods, double before, double after);
// A note table emptied, holding count notes before.
void stock_log_notes_cleared(TableId notes, long count);
