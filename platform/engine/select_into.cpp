// table_select_into: the records of a table that pass a filter, appended to
// another table. For table files one statement does it all inside SQLite
// (the source attached to a connection of the target's own); other tables
// go record by record through the engine's calls, with the same filter.
#include <cmath>
#include <cstring>

#include "platform/engine/engine_codes.h"
#include "platform/engine/backend.h"
#include "platform/engine/engine_state.h"
#include "platform/engine/select_into.h"

namespace {

constexpr int kOpenRw = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;

struct Progress {
  EngineProgress call = nullptr;
  void* context = nullptr;
};

int on_progress(void* p) {
  const Progress* progress = static_cast<const Progress*>(p);
  progress->call(progress->context);
  return 0;
}

short check_filters(const std::vector<FieldDef>& fields, short field_count, const FieldHandle* list,
                    short filter_count, const EngineFilter* filters) {
  if (field_count < 1 || !list || (filter_count > 0 && !filters) || filter_count < 0) return kEngineInvalidArgument;
  for (short i = 0; i < field_count; ++i)
    if (list[i] < 1 || static_cast<size_t>(list[i]) > fields.size()) return kEngineBadFieldHandle;
  for (short n = 0; n < filter_count; ++n) {
    const EngineFilter& f = filters[n];
    if (f.field < 1 || static_cast<size_t>(f.field) > fields.size()) return kEngineBadFieldHandle;
    if (f.part_count < 0 || (f.part_count > 0 && !f.parts)) return kEngineInvalidArgument;
    const char kind = fields[static_cast<size_t>(f.field) - 1].kind;
    for (short i = 0; i < f.part_count; ++i) {
      const EngineFilterPart& p = f.parts[i];
      if (kind == 'A' && p.test != 'c' && p.test != 'e') return kEngineInvalidArgument;
      if (kind != 'A' && kind != 'D' && !std::strchr("=#>/<\\", p.test) && p.test != 0) return kEngineInvalidArgument;
    }
  }
  return kEngineOk;
}

// The numbers of the filter are finite (SQLite would take NaN for NULL).
bool numbers_finite(short filter_count, const EngineFilter* filters) {
  for (short n = 0; n < filter_count; ++n)
    for (short i = 0; i < filters[n].part_count; ++i)
      if (!std::isfinite(filters[n].parts[i].number)) return false;
  return true;
}

// Schema of an open table (file or server), read through the engine's calls.
short schema_of(TableHandle table, std::vector<FieldDef>* fields) {
  short count = 0;
  if (short code = table_field_count(table, &count)) return code;
  fields->assign(static_cast<size_t>(count), FieldDef{});
  for (short i = 0; i < count; ++i) {
    char name[kEngineFieldNameMax + 1] = {}, type[8] = {};
    if (short code = field_name(table, static_cast<FieldHandle>(i + 1), sizeof name, name)) return code;
    if (short code = field_type(table, static_cast<FieldHandle>(i + 1), 5, type)) return code;
    if (!field_type_valid(type, &(*fields)[static_cast<size_t>(i)])) return kEngineTableCorrupt;
    (*fields)[static_cast<size_t>(i)].name = name;
  }
  return kEngineOk;
}

short copy_field(char kind, RecordHandle from, FieldHandle from_field, RecordHandle to, FieldHandle to_field) {
  switch (kind) {
    case 'A': {
      char text[256];
      if (short code = get_alpha(from, from_field, sizeof text, text)) return code;
      return put_alpha(to, to_field, text);
    }
    case 'S': {
      short v = 0;
      if (short code = get_short(from, from_field, &v)) return code;
      return put_short(to, to_field, v);
    }
    case 'D': {
      DateValue v = 0;
      if (short code = get_date(from, from_field, &v)) return code;
      return put_date(to, to_field, v);
    }
    default: {
      double v = 0;
      if (short code = get_double(from, from_field, &v)) return code;
      return put_double(to, to_field, v);
    }
  }
}

// Closes a table opened for the copy; a failed copy keeps its first code.
class OpenedTable {
 public:
  ~OpenedTable() {
    if (table_) table_close(table_);
  }
  TableHandle* out() { return &table_; }
  TableHandle get() const { return table_; }
  short close() {
    const short code = table_close(table_);
    table_ = 0;
    return code;
  }

 private:
  TableHandle table_ = 0;
};

// Record by record through the engine's calls: the target takes the records
// as bulk work, so they go in together.
short select_by_records(TableHandle source, const std::vector<FieldDef>& fields, const char* target,
                        short field_count, const FieldHandle* list, short filter_count, const EngineFilter* filters,
                        const Progress& progress) {
  OpenedTable out;
  if (short code = table_open(target, out.out(), 0, 0)) return code;
  std::vector<FieldDef> target_fields;
  if (short code = schema_of(out.get(), &target_fields)) return code;
  if (target_fields.size() != static_cast<size_t>(field_count)) return kEngineStructureDiffers;
  for (short i = 0; i < field_count; ++i)
    if (target_fields[static_cast<size_t>(i)].type != fields[static_cast<size_t>(list[i]) - 1].type)
      return kEngineStructureDiffers;
  RecordHandle from = 0, to = 0;
  if (short code = recbuf_open(source, &from)) return code;
  short code = recbuf_open(out.get(), &to);
  if (!code) code = engine_begin_bulk(out.get());
  Schema schema;
  schema.fields = fields;
  uint32_t n = 0;
  short step = code ? code : record_first(source);
  for (; step == kEngineOk; step = record_next(source)) {
    if (progress.call && ++n % 256 == 0) progress.call(progress.context);
    if ((code = record_get(source, from))) break;
    bool passes = false;
    if ((code = record_passes_filters(from, schema, filter_count, filters, &passes))) break;
    if (!passes) continue;
    if ((code = recbuf_empty(to))) break;
    for (short i = 0; i < field_count && !code; ++i)
      code = copy_field(fields[static_cast<size_t>(list[i]) - 1].kind, from, list[i], to, static_cast<FieldHandle>(i + 1));
    if (code || (code = record_append(out.get(), to))) break;
  }
  if (!code && step != kEngineEndOfTable && step != kEngineEmptyTable) code = step;
  recbuf_close(from);
  if (code) return code;  // closing the target before its end drops the bulk work
  if ((code = engine_end_bulk(out.get()))) return code;
  return out.close();
}

// A table file from a table file: one INSERT ... SELECT on a connection of
// the target's, the source attached.
short select_in_sqlite(const Table& src, const std::string& path, short field_count, const FieldHandle* list,
                       short filter_count, const EngineFilter* filters, short durable, const Progress& progress) {
  if (short code = settle_unit_journal(path)) return code == kEngineTableBusy ? kEngineFileBusy : code;
  Connection db;
  int rc = db.open(path, kOpenRw);
  if (rc == SQLITE_OK) rc = configure_connection(db.get());
  if (rc != SQLITE_OK) return code_of_db(db.get(), rc, kEngineFileBusy);
  Schema schema;
  if (short code = read_schema(db.get(), &schema)) return code;
  if (short code = check_password(schema)) return code;
  const auto& fields = src.schema.fields;
  if (schema.fields.size() != static_cast<size_t>(field_count)) return kEngineStructureDiffers;
  for (short i = 0; i < field_count; ++i)
    if (schema.fields[static_cast<size_t>(i)].type != fields[static_cast<size_t>(list[i]) - 1].type)
      return kEngineStructureDiffers;
  // A working table is written without syncs, its log included.
  if (!durable && db.exec("PRAGMA synchronous=OFF") != SQLITE_OK) return kEngineHardwareError;
  if (register_filter_functions(db.get()) != SQLITE_OK) return kEngineNoMemory;
  {
    Statement attach;
    rc = attach.prepare(db.get(), "ATTACH DATABASE ?1 AS src");
    if (rc == SQLITE_OK) {
      sqlite3_bind_text(attach.get(), 1, src.path.c_str(), -1, SQLITE_TRANSIENT);
      rc = attach.step();
    }
    if (rc != SQLITE_DONE) return code_of_db(db.get(), rc, kEngineFileBusy);
  }
  std::string into, from;
  for (short i = 0; i < field_count; ++i) {
    into += (i ? ", " : "") + quote_identifier(schema.fields[static_cast<size_t>(i)].name);
    from += (i ? ", s." : "s.") + quote_identifier(fields[static_cast<size_t>(list[i]) - 1].name);
  }
  std::vector<FilterBind> binds;
  const std::string where = filter_sql(fields, filter_count, filters, &binds, 1, "s.");
  // "+" keeps the key's index out of the plan: a scan of the rows in file order
  // and a sort of those that pass beat a walk of the index that fetches every row.
  const std::string order = src.schema.keyed ? "+s." + quote_identifier(fields[0].name) : std::string("s.__seq__");
  const std::string sql = "INSERT INTO main.data (" + into + ") SELECT " + from + " FROM src.data AS s" +
                          (where.empty() ? "" : " WHERE " + where) + " ORDER BY " + order;
  Statement insert;
  rc = insert.prepare(db.get(), sql);
  if (rc != SQLITE_OK) return code_of_db(db.get(), rc, kEngineTableBusy);
  for (size_t i = 0; i < binds.size(); ++i) {
    const FilterBind& b = binds[i];
    const int at = static_cast<int>(i + 1);
    if (b.is_text) sqlite3_bind_blob(insert.get(), at, b.text.data(), static_cast<int>(b.text.size()), SQLITE_STATIC);
    else sqlite3_bind_double(insert.get(), at, b.number);
  }
  if (progress.call) sqlite3_progress_handler(db.get(), 50000, on_progress, const_cast<Progress*>(&progress));
  rc = db.exec("BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return code_of_db(db.get(), rc, kEngineTableBusy);
  rc = insert.step();
  if (rc == SQLITE_DONE) rc = db.exec("COMMIT");
  sqlite3_progress_handler(db.get(), 0, nullptr, nullptr);
  if (rc != SQLITE_OK && rc != SQLITE_DONE) {
    const short code = code_of_db(db.get(), rc, kEngineTableBusy);
    db.exec("ROLLBACK");
    return code;
  }
  return kEngineOk;
}

}  // namespace

short table_select_into(TableHandle source, const char* target, short field_count, const FieldHandle* fields,
                        short filter_count, const EngineFilter* filters, short durable, EngineProgress progress,
                        void* context) {
  if (!engine_state().initialised) return kEngineNotInitialised;
  if (!target) return kEngineInvalidArgument;
  std::vector<FieldDef> defs;
  if (short code = schema_of(source, &defs)) return code;
  if (short code = check_filters(defs, field_count, fields, filter_count, filters)) return code;
  const Progress p{progress, context};
  short code = kEngineOk;
  ServerTable st;
  const bool server_target = name_on_server(target, &st, &code);
  if (code) return code;
  if (!server_target && on_file(source)) {
    std::string path, identity;
    if ((code = table_path(target, &path, &identity))) return code;
    if (table_is_open(identity)) return kEngineTableOpen;
    if (!file_exists(path)) return kEngineTableNotFound;
    int member = -1;
    const Table* src = table_of(source);
    // Changes of a unit or bulk work under way are not in the file yet.
    if (src && src->unit_member < 0 && !src->bulk && !unit_connection_of(identity, &member) &&
        numbers_finite(filter_count, filters)) {
      code = select_in_sqlite(*src, path, field_count, fields, filter_count, filters, durable, p);
      if (code) return code;
      const short first = record_first(source);
      return first == kEngineEmptyTable ? kEngineOk : first;
    }
  }
  code = select_by_records(source, defs, target, field_count, fields, filter_count, filters, p);
  if (code) return code;
  const short first = record_first(source);
  return first == kEngineEmptyTable ? kEngineOk : first;
}

namespace {

// Values of a row of an SQLite statement, the columns in order.
void row_values(sqlite3_stmt* st, const std::vector<FieldDef>& fields, short count, const FieldHandle* list,
                EngineValue* out) {
  for (short i = 0; i < count; ++i) {
    EngineValue& v = out[i];
    v = EngineValue{};
    sqlite3_value* value = sqlite3_column_value(st, i);
    if (sqlite3_value_type(value) == SQLITE_NULL) continue;
    v.blank = 0;
    switch (fields[static_cast<size_t>(list[i]) - 1].kind) {
      case 'A': {
        const void* p = sqlite3_value_blob(value);
        v.text = p ? static_cast<const char*>(p) : "";
        v.length = p ? static_cast<size_t>(sqlite3_value_bytes(value)) : 0;
        break;
      }
      case 'N':
      case '$': v.number = sqlite3_value_double(value); break;
      default: v.integer = static_cast<int32_t>(sqlite3_value_int64(value)); break;
    }
  }
}

short each_in_sqlite(Table& t, short count, const FieldHandle* list, short filter_count, const EngineFilter* filters,
                     EngineVisit visit, void* context) {
  const auto& fields = t.schema.fields;
  if (register_filter_functions(t.db.get()) != SQLITE_OK) return kEngineNoMemory;
  std::string cols;
  for (short i = 0; i < count; ++i)
    cols += (i ? ", " : "") + quote_identifier(fields[static_cast<size_t>(list[i]) - 1].name);
  std::vector<FilterBind> binds;
  const std::string where = filter_sql(fields, filter_count, filters, &binds, 1, "");
  const std::string order = t.schema.keyed ? "+" + quote_identifier(fields[0].name) : std::string("__seq__");  // as above
  Statement select;
  int rc = select.prepare(t.db.get(), "SELECT " + cols + " FROM data" + (where.empty() ? "" : " WHERE " + where) +
                                          " ORDER BY " + order);
  if (rc != SQLITE_OK) return code_of_db(t.db.get(), rc, kEngineTableBusy);
  for (size_t i = 0; i < binds.size(); ++i) {
    const FilterBind& b = binds[i];
    const int at = static_cast<int>(i + 1);
    if (b.is_text) sqlite3_bind_blob(select.get(), at, b.text.data(), static_cast<int>(b.text.size()), SQLITE_STATIC);
    else sqlite3_bind_double(select.get(), at, b.number);
  }
  std::vector<EngineValue> values(static_cast<size_t>(count));
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    row_values(select.get(), fields, count, list, values.data());
    if (short code = visit(context, values.data())) return code;
  }
  return rc == SQLITE_DONE ? kEngineOk : code_of_db(t.db.get(), rc, kEngineTableBusy);
}

short each_by_records(TableHandle source, const std::vector<FieldDef>& fields, short count, const FieldHandle* list,
                      short filter_count, const EngineFilter* filters, EngineVisit visit, void* context) {
  RecordHandle from = 0;
  if (short code = recbuf_open(source, &from)) return code;
  Schema schema;
  schema.fields = fields;
  std::vector<EngineValue> values(static_cast<size_t>(count));
  std::vector<std::string> texts(static_cast<size_t>(count));
  short code = kEngineOk;
  short step = record_first(source);
  for (; step == kEngineOk && !code; step = record_next(source)) {
    if ((code = record_get(source, from))) break;
    bool passes = false;
    if ((code = record_passes_filters(from, schema, filter_count, filters, &passes)) || !passes) continue;
    for (short i = 0; i < count && !code; ++i) {
      EngineValue& v = values[static_cast<size_t>(i)];
      v = EngineValue{};
      short blank = 0;
      if ((code = field_is_blank(from, list[i], &blank))) break;
      v.blank = blank;
      if (blank) continue;
      switch (fields[static_cast<size_t>(list[i]) - 1].kind) {
        case 'A': {
          char text[256];
          code = get_alpha(from, list[i], sizeof text, text);
          texts[static_cast<size_t>(i)] = text;
          v.text = texts[static_cast<size_t>(i)].c_str();
          v.length = texts[static_cast<size_t>(i)].size();
          break;
        }
        case 'S': {
          short s = 0;
          code = get_short(from, list[i], &s);
          v.integer = s;
          break;
        }
        case 'D': code = get_date(from, list[i], &v.integer); break;
        default: code = get_double(from, list[i], &v.number); break;
      }
    }
    if (!code) code = visit(context, values.data());
  }
  recbuf_close(from);
  if (code) return code;
  return step == kEngineEndOfTable || step == kEngineEmptyTable || step == kEngineOk ? kEngineOk : step;
}

}  // namespace

short table_select_each(TableHandle source, short field_count, const FieldHandle* fields, short filter_count,
                        const EngineFilter* filters, EngineVisit visit, void* context) {
  if (!engine_state().initialised) return kEngineNotInitialised;
  if (!visit) return kEngineInvalidArgument;
  std::vector<FieldDef> defs;
  if (short code = schema_of(source, &defs)) return code;
  if (short code = check_filters(defs, field_count, fields, filter_count, filters)) return code;
  Table* t = on_file(source) ? table_of(source) : nullptr;
  short code = kEngineOk;
  if (t && t->unit_member < 0 && !t->bulk && numbers_finite(filter_count, filters)) {
    release_snapshot(*t);
    code = each_in_sqlite(*t, field_count, fields, filter_count, filters, visit, context);
  } else {
    code = each_by_records(source, defs, field_count, fields, filter_count, filters, visit, context);
  }
  if (code) return code;
  const short first = record_first(source);
  return first == kEngineEmptyTable ? kEngineOk : first;
}
