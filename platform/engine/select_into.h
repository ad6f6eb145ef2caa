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

// The least and the greatest double that agree with v to ten significant
// digits (engine_same_to_ten_digits): every double between them does, none
// outside. False for a v that is not finite.
bool engine_ten_digit_bounds(double v, double* lo, double* hi);
// Whether a number part (its test against v) holds for the value r as the
// record test reads it (a blank number NaN, a blank short kEngineBlankShort).
bool engine_number_part_holds(char test, double r, double v);

// The schema of an open table of either backend, read through the engine's calls.
short select_schema_of(TableHandle table, std::vector<FieldDef>* fields);
// Whether the listed fields and the filters fit a table of these fields.
short select_check_filters(const std::vector<FieldDef>& fields, short field_count, const FieldHandle* list,
                           short filter_count, const EngineFilter* filters);
