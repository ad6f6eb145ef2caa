// A place where tables live, as the front (engine.cpp) sees it: one table of
// operations per backend - the table files (file/) and the tables on the
// server (server/). The front checks what every call has in common (the
// engine started, a handle that is open), picks the backend of a name or of
// an open table, and hands the call on; the backend keeps the contract of
// engine.h for its tables.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/server_route.h"

struct FieldDef;
struct Recbuf;
struct Table;

// A table name as a caller gave it, with the server table it names when it
// lives on the server.
struct TableName {
  const char* text = nullptr;
  ServerTable server;
};

struct EngineBackend {
  // Whole tables, by name.
  short (*table_open)(const TableName& name, TableHandle* out);
  short (*table_exists)(const TableName& name, short* flag);
  short (*table_create)(const TableName& name, const std::vector<FieldDef>& fields, bool keyed);
  // A working table of text fields made with its records (table_create_working,
  // the texts checked); null when the front is to create it and append them.
  short (*table_create_working)(const TableName& name, const std::vector<FieldDef>& fields, int32_t record_count,
                                const char* const* texts);
  short (*table_delete)(const TableName& name);
  short (*table_empty)(const TableName& name);
  short (*table_protect)(const TableName& name, const char* password);
  // Either name may be of the other backend when this is the server's.
  short (*table_copy)(const TableName& source, const TableName& target);
  // Whether two names of this backend reach the same table.
  short (*table_same)(const TableName& a, const TableName& b, short* same);

  // An open table of this backend, by its handle (already checked open). The
  // moves and the gets are the front's (cursor_moves.h), over the table's row
  // source.
  short (*table_close)(TableHandle table);
  short (*begin_bulk)(TableHandle table);
  short (*end_bulk)(TableHandle table);
  short (*record_append)(TableHandle table, RecordHandle record);
  short (*record_update)(TableHandle table, RecordHandle record);
  short (*record_delete)(TableHandle table);

  // A unit of work over tables of this backend only.
  short (*begin_unit)(const TableName* names, short count);
  short (*commit_unit)();
  short (*abandon_unit)();
  bool (*unit_active)();

  // Copies and reads of the records that pass a filter done by the backend
  // itself (*done), else left to the front's walk through the calls above;
  // null when the backend has no way of its own.
  short (*select_into)(TableHandle source, const TableName& target, short field_count, const FieldHandle* fields,
                       short filter_count, const EngineFilter* filters, short durable, EngineProgress progress,
                       void* context, bool* done);
  // ordered: in the table's order, else in the backend's own.
  short (*select_each)(TableHandle source, short field_count, const FieldHandle* fields, short filter_count,
                       const EngineFilter* filters, bool ordered, EngineVisit visit, void* context, bool* done);
  // The sums by group of table_select_sums (the request checked), made by
  // the backend itself (*done), else left to the front's pass over the records.
  short (*select_sums)(TableHandle source, const EngineSumsRequest& request, bool* done);
  // Whole numbers whose magnitudes add up to at most this (2^53) add up
  // exactly: their sums are the same double in any order of the additions.
  static constexpr double kExactSums = 9007199254740992.0;
  // The records of source that pass into target, a table already open (of
  // either backend, its layout checked), as bulk work or one statement;
  // null when the front is to walk the source.
  short (*select_to_open)(TableHandle source, TableHandle target, short field_count, const FieldHandle* fields,
                          short filter_count, const EngineFilter* filters, EngineProgress progress, void* context,
                          bool* done);
  // Reads the fields of a buffer of the table that were left missing (lazy
  // reads): fields, or with exactly unset what the table decides.
  short (*fill_missing)(Table& t, Recbuf& r, uint64_t fields, bool exactly);

  // The engine's settings and its end (after every table was closed).
  void (*set_busy_timeout)(int milliseconds);
  void (*finish)();
};

// Each backend fills its table once, from the parts of its own files.
const EngineBackend& file_backend();
const EngineBackend& server_backend();

// The backend of a name, with the name resolved for it; 0, or the code of a
// name that cannot be a table (99), also when it then goes to the files.
short route_name(const char* name, TableName* out, const EngineBackend** backend);
