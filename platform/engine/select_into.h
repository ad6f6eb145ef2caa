// Inner parts of table_select_into shared by its two ways of running: the
// filter as SQL for a table file, and the filter tested record by record
// (tables on the server, a table inside a unit or bulk work).
#pragma once
#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/engine_state.h"

// One value bound to a parameter of the filter's SQL.
struct FilterBind {
  bool is_text = false;
  std::string text;
  double number = 0;
  int64_t integer = 0;
  bool is_integer = false;
};

// The WHERE clause of filters over the source's fields (columns named by
// column(field definition)), with its parameters from ?first on appended to
// binds. Empty when every record passes.
std::string filter_sql(const std::vector<FieldDef>& fields, short filter_count, const EngineFilter* filters,
                       std::vector<FilterBind>* binds, int first, const std::string& prefix);

// The functions the filter's SQL calls, registered on db.
int register_filter_functions(sqlite3* db);

// Whether the current record in buffer passes every filter, read through the
// engine's own calls; the engine code of a failed read.
short record_passes_filters(RecordHandle buffer, const Schema& schema, short filter_count,
                            const EngineFilter* filters, bool* passes);

// As record_passes_filters, on values taken elsewhere: values[n] is the value
// of filters[n].field, read as the record test reads it.
bool values_pass_filters(const Schema& schema, short filter_count, const EngineFilter* filters,
                         const FieldValue* values);
