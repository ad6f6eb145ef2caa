// A hook told of every result table filled (TMPTABLE of a query, RLTTABLE of a
// statistics) while it still exists, so that the host can keep a copy of it
// for spreadsheets. It changes nothing on the screen.
#pragma once
#include <cstdint>

// kind names the result ("query", "statistics"); table is the table's name;
// labels are the GB2312 column headings, one per field in field order.
using ResultTableHook = void (*)(const char* kind, const char* table, const char* const* labels, int16_t count);

// nullptr: no copies.
void set_result_table_hook(ResultTableHook hook);
// Whether a hook is set: what only the hook needs is not read otherwise.
bool result_table_hook_set();
void result_table_filled(const char* kind, const char* table, const char* const* labels, int16_t count);
