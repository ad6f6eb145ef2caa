// The filter of table_select_into as SQL, for a table file.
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
