// Field values on the server: a value as a bound parameter and back, the
// records of a table in its order, and a table's password in its metadata.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/engine_state.h"
#include "platform/engine/server/pg_link.h"
#include "platform/engine/server_route.h"

// The parameter for a value of field f (blank -> NULL; alpha as raw bytes;
// numbers in a text form that reads back to the same double).
PgParam pg_param_of(const FieldDef& f, const FieldValue& v);
// The value of field f in row, column of a result; false when the server's
// text does not read as a value of that type.
bool pg_value_of(const FieldDef& f, const PgResult& r, int row, int col, FieldValue* v);
// As pg_value_of for a result in the server's binary form: bytea as its bytes,
// double precision, smallint and integer in network byte order. The value's
// storage is kept for the next.
bool pg_binary_value_of(const FieldDef& f, const PGresult* r, int row, int col, FieldValue* v);
// A bigint of a binary result; false for NULL or another size.
bool pg_binary_int64_of(const PGresult* r, int row, int col, int64_t* out);
// "ORDER BY ..." of the table's record order.
std::string pg_order_of(const Schema& schema);
// Appends one record (one value per field); 97 for a key that is there already.
short pg_append_record(PgLink& link, const ServerTable& t, const Schema& schema, const std::vector<FieldValue>& values);
// Every record in the table's order.
short pg_read_records(PgLink& link, const ServerTable& t, const Schema& schema,
                      std::vector<std::vector<FieldValue>>* records);
// Keeps a random salt and the salted hash of password in the table's metadata
// (the same iterated hash as a table file keeps); 120 for a missing table.
short pg_protect_table(PgLink& link, const ServerTable& t, const std::string& password);
