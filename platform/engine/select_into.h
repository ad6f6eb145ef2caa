// The filter of table_select_into tested record by record (tables on the
// server, a table inside a unit or bulk work); file/filter_sql.h has it as SQL.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/engine_state.h"

// Whether the current record in buffer passes every filter, read through the
// engine's own calls; the engine code of a failed read.
short record_passes_filters(RecordHandle buffer, const Schema& schema, short filter_count, const EngineFilter* filters,
                            bool* passes);

// As record_passes_filters, on values taken elsewhere: values[n] is the value
// of filters[n].field, read as the record test reads it.
bool values_pass_filters(const Schema& schema, short filter_count, const EngineFilter* filters,
                         const FieldValue* values);
