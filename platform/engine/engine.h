// The table engine: named tables of typed fields with a cursor per open table,
// stored one SQLite database per table. Every operation returns 0 or one of the
// engine's codes 1..139 (see engine_codes.h).
#pragma once
#include <cstdint>

using TableHandle = short;
using RecordHandle = short;
using FieldHandle = short;   // 1-based field number
using RecordNumber = int32_t;
using DateValue = int32_t;   // day number

short engine_init();
short engine_exit();

short password_add(const char* password);

// index must be 0; save_every_change is accepted and ignored (every change is durable).
short table_open(const char* name, TableHandle* out, short index, short save_every_change);
short table_close(TableHandle table);
short table_exists(const char* name, short* flag);
// types: "A1".."A255", "N", "$", "S", "D". Creates an unkeyed table.
short table_create(const char* name, short field_count, const char* const* names,
                   const char* const* types);
// As table_create; key_fields 1 makes the first field the primary key (0 = unkeyed).
short table_create_keyed(const char* name, short field_count, const char* const* names,
                         const char* const* types, short key_fields);
short table_delete(const char* name);
short table_empty(const char* name);
short table_copy(const char* source, const char* target);
short table_record_count(TableHandle table, RecordNumber* count);
short table_field_count(TableHandle table, short* count);
short field_name(TableHandle table, FieldHandle field, short size, char* out);
short field_type(TableHandle table, FieldHandle field, short size, char* out);

short recbuf_open(TableHandle table, RecordHandle* out);
short recbuf_close(RecordHandle record);
short recbuf_empty(RecordHandle record);
short recbuf_copy(RecordHandle source, RecordHandle target);

short record_get(TableHandle table, RecordHandle record);
short record_first(TableHandle table);
short record_next(TableHandle table);
short record_prev(TableHandle table);
short record_goto(TableHandle table, RecordNumber number);
short record_number(TableHandle table, RecordNumber* out);
short record_append(TableHandle table, RecordHandle record);
short record_update(TableHandle table, RecordHandle record);
short record_delete(TableHandle table);

// mode bit 0: search after the current record; bit 1: closest match.
short search_field(TableHandle table, RecordHandle record, FieldHandle field, short mode);

// size counts the terminating NUL; longer values are cut to size - 1 bytes.
short get_alpha(RecordHandle record, FieldHandle field, short size, char* out);
short get_short(RecordHandle record, FieldHandle field, short* out);
short get_double(RecordHandle record, FieldHandle field, double* out);
short get_date(RecordHandle record, FieldHandle field, DateValue* out);
short put_alpha(RecordHandle record, FieldHandle field, const char* value);
short put_short(RecordHandle record, FieldHandle field, short value);
short put_double(RecordHandle record, FieldHandle field, double value);
short put_date(RecordHandle record, FieldHandle field, DateValue value);
short put_blank(RecordHandle record, FieldHandle field);
short field_is_blank(RecordHandle record, FieldHandle field, short* blank);

short date_encode(short month, short day, short year, DateValue* out);
short date_decode(DateValue date, short* month, short* day, short* year);
