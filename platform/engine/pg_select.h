// The records of a table on the server that pass a filter (table_select_each,
// table_select_into): the server leaves out, in its own statement, every row
// that cannot pass (a wider test in SQL, its values bound), and each row it
// sends is tested here by the very rules of a table file's filter.
#pragma once
#include "platform/engine/engine.h"
#include "platform/engine/engine_state.h"

// Whether the server can read the table's records this way now: not inside a
// unit or bulk work, whose changes the server's statement may not see yet.
bool pg_can_select(const Table& t);
// Calls visit for every record of t that passes the filters, with the values
// of the listed fields (as table_select_each), in the table's order when
// ordered, else in the server's; the engine code, or visit's non-zero result.
short pg_select_each(Table& t, short count, const FieldHandle* list, short filter_count, const EngineFilter* filters,
                     bool ordered, EngineVisit visit, void* context);
// Appends to target, a table on the same server, the listed fields of every
// record of source that passes the filters, in source's order (field i of
// the target takes list[i]), in one statement: all of them or none.
short pg_select_into(Table& source, Table& target, short count, const FieldHandle* list, short filter_count,
                     const EngineFilter* filters);
