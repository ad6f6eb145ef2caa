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
// Makes it when it is not there yet (before a unit of work takes it in); false
// when it cannot be made.
bool stock_log_ready();

// One record: kind, today's date, goods, two figures, a count and the run it
// belongs to ("" for none).
void stock_log_append(const char* kind, const char* goods, double before, double after, double notes,
                      const char* run = "");
// A name for the records of one run, while the run holds STORE: the log's
// record count, which only grows and grows with every run, so that no other
// run shares it and both backends give the same.
std::string stock_log_run_name();
// A goods' stock set by hand from before to after.
void stock_log_stock_set(const char* goods, double before, double after);
// A note table emptied, holding count notes before.
void stock_log_notes_cleared(TableId notes, long count);
