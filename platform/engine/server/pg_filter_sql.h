// The filter of table_select_into as the server's SQL, deciding every row as
// the record test does (select_into.h): a blank as the test reads it, a text
// cut to the size it is read with, a text part matched from the start of a
// character to the start of another, ten-digit equality as the range of the
// doubles that agree with the part's value. The values are bound.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/engine_state.h"
#include "platform/engine/server/pg_link.h"

struct PgFilterSql {
  std::vector<PgParam> params;
  // A parameter's place ("$n") in the statement.
  std::string bind(PgParam p);
};

// The condition (empty when every row passes) that holds exactly for the rows
// that pass every filter; false when a part cannot be said so (a number part
// whose value is not finite), and then the rows must be tested here.
bool pg_exact_where(const Schema& schema, short filter_count, const EngineFilter* filters, PgFilterSql* sql,
                    std::string* where);

// An alpha column's value (a field of width bytes) as a reader with a buffer
// of size bytes gets it: at most size - 1 bytes, up to a NUL; a blank is empty.
std::string pg_read_text(const std::string& column, int size, int width);

// A number column's value as the record test reads it: NULL for a blank (and
// for NaN, which the test reads as a blank).
std::string pg_read_number(const FieldDef& def, const std::string& column);
