// table_select_into and table_select_each on table files: one statement
// inside SQLite (for a copy the source attached to a connection of the
// target's own) in place of the walk record by record.
#include <cmath>

#include "platform/engine/backend.h"
#include "platform/engine/engine_codes.h"
#include "platform/engine/file/file_table.h"
#include "platform/engine/file/filter_sql.h"

namespace {

// Without SQLITE_OPEN_CREATE a missing file fails to open and is not made as an empty one. NOMUTEX
// leaves out SQLite's lock around the connection, so only one thread may use it at a time.
constexpr int kOpenRw = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;

// Handed to SQLite by address, so it must outlive the statement that runs under the progress
// handler.
struct Progress {
  EngineProgress call = nullptr;
  void* context = nullptr;
};

// The 0 lets the statement go on; any other value would make SQLite interrupt it. The callback
// therefore reports progress but cannot cancel.
int on_progress(void* p) {
  const Progress* progress = static_cast<const Progress*>(p);
  progress->call(progress->context);
  return 0;
}

// The numbers of the filter are finite (SQLite would take NaN for NULL).
bool numbers_finite(short filter_count, const EngineFilter* filters) {
  // Infinities are refused along with NaN, and the number of a text part is looked at too. One
  // such value makes select_into and select_each leave *done false.
  for (short n = 0; n < filter_count; ++n)
    for (short i = 0; i < filters[n].part_count; ++i)
      if (!std::isfinite(filters[n].parts[i].number)) return false;
  return true;
}

// A table file from a table file: one INSERT ... SELECT on a connection of
// the target's, the source attached.
short select_in_sqlite(const FileTable& src, const std::string& path, short field_count, const FieldHandle* list,
                       short filter_count, const EngineFilter* filters, short durable, const Progress& progress) {
  // This comes before the connection is opened. A busy table is reported as a busy file here, as
  // in the other steps that open the target.
  if (short code = settle_unit_journal(path)) return code == kEngineTableBusy ? kEngineFileBusy : code;
  Connection db;
  int rc = db.open(path, kOpenRw);
  if (rc == SQLITE_OK) rc = configure_connection(db.get());
  if (rc != SQLITE_OK) return code_of_db(db.get(), rc, kEngineFileBusy);
  Schema schema;
  if (short code = read_schema(db.get(), &schema)) return code;
  if (short code = check_password(schema)) return code;
  const auto& fields = src.schema.fields;
  // Fields are matched by position and type, not by name, and list counts source fields from 1.
  // With list {3, 1} the target's first field must have the type of source field 3 and its second
  // that of source field 1.
  if (schema.fields.size() != static_cast<size_t>(field_count)) return kEngineStructureDiffers;
  for (short i = 0; i < field_count; ++i)
    if (schema.fields[static_cast<size_t>(i)].type != fields[static_cast<size_t>(list[i]) - 1].type)
      return kEngineStructureDiffers;
  // A working table is written without syncs, its log included.
  if (!durable && db.exec("PRAGMA synchronous=OFF") != SQLITE_OK) return kEngineHardwareError;
  // SQL functions belong to one connection, so this new one needs them before the INSERT that may
  // call them is prepared.
  if (register_filter_functions(db.get()) != SQLITE_OK) return kEngineNoMemory;
  {
    Statement attach;
    rc = attach.prepare(db.get(), "ATTACH DATABASE ?1 AS src");
    if (rc == SQLITE_OK) {
      // The path is bound as a value, so a quote in a file name needs no escaping.
      sqlite3_bind_text(attach.get(), 1, src.path.c_str(), -1, SQLITE_TRANSIENT);
      rc = attach.step();
    }
    if (rc != SQLITE_DONE) return code_of_db(db.get(), rc, kEngineFileBusy);
  }
  std::string into, from;
  for (short i = 0; i < field_count; ++i) {
    // The two column lists run in step: for list {3, 1} the target's fields 1 and 2 are filled
    // from s.field 3 and s.field 1.
    into += (i ? ", " : "") + quote_identifier(schema.fields[static_cast<size_t>(i)].name);
    from += (i ? ", s." : "s.") + quote_identifier(fields[static_cast<size_t>(list[i]) - 1].name);
  }
  std::vector<FilterBind> binds;
  const std::string where = filter_sql(fields, filter_count, filters, &binds, 1, "s.");
  // "+" keeps the key's index out of the plan: a scan of the rows in file order
  // and a sort of those that pass beat a walk of the index that fetches every row.
  const std::string order = src.schema.keyed ? "+s." + quote_identifier(fields[0].name) : std::string("s.__seq__");
  // Both files have a table called data, hence main and src. The target's __seq__ is not given, so
  // SQLite numbers the rows as they arrive, and the ORDER BY decides the order an unkeyed target
  // keeps.
  const std::string sql = "INSERT INTO main.data (" + into + ") SELECT " + from + " FROM src.data AS s" +
                          (where.empty() ? "" : " WHERE " + where) + " ORDER BY " + order;
  // Declared after binds, so it is finalized before they go; the SQLITE_STATIC texts below are not
  // copied and must stay in place until then.
  Statement insert;
  rc = insert.prepare(db.get(), sql);
  if (rc != SQLITE_OK) return code_of_db(db.get(), rc, kEngineTableBusy);
  for (size_t i = 0; i < binds.size(); ++i) {
    const FilterBind& b = binds[i];
    const int at = static_cast<int>(i + 1);
    // Texts are bound as blobs because 'A' columns hold blobs: SQLite never finds a TEXT value
    // equal to a BLOB.
    if (b.is_text)
      sqlite3_bind_blob(insert.get(), at, b.text.data(), static_cast<int>(b.text.size()), SQLITE_STATIC);
    else
      sqlite3_bind_double(insert.get(), at, b.number);
  }
  if (progress.call) sqlite3_progress_handler(db.get(), 50000, on_progress, const_cast<Progress*>(&progress));
  // Taking the write lock at once shows a busy target before any row is read. The whole insert is
  // one transaction, so a duplicate key in the middle leaves the target as it was.
  rc = db.exec("BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return code_of_db(db.get(), rc, kEngineTableBusy);
  rc = insert.step();
  if (rc == SQLITE_DONE) rc = db.exec("COMMIT");
  sqlite3_progress_handler(db.get(), 0, nullptr, nullptr);
  if (rc != SQLITE_OK && rc != SQLITE_DONE) {
    // The code is worked out before the ROLLBACK, which would replace the error the connection
    // remembers.
    const short code = code_of_db(db.get(), rc, kEngineTableBusy);
    db.exec("ROLLBACK");
    return code;
  }
  return kEngineOk;
}

// Values of a row of an SQLite statement, the columns in order.
void row_values(sqlite3_stmt* st, const std::vector<FieldDef>& fields, short count, const FieldHandle* list,
                EngineValue* out) {
  for (short i = 0; i < count; ++i) {
    EngineValue& v = out[i];
    // Clears what the previous row left, since the caller reuses the same array. A NULL column
    // keeps this fresh value, and only a value that is present sets blank to 0.
    v = EngineValue{};
    sqlite3_value* value = sqlite3_column_value(st, i);
    if (sqlite3_value_type(value) == SQLITE_NULL) continue;
    v.blank = 0;
    switch (fields[static_cast<size_t>(list[i]) - 1].kind) {
      case 'A': {
        // SQLite gives a null pointer for a blob of no bytes, which becomes "" with length 0 and
        // stays distinct from a blank. Other texts point into SQLite's memory and hold only until
        // the next step, so a visitor must copy what it keeps.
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

short each_in_sqlite(FileTable& t, short count, const FieldHandle* list, short filter_count,
                     const EngineFilter* filters, bool ordered, EngineVisit visit, void* context) {
  const auto& fields = t.schema.fields;
  if (register_filter_functions(t.db.get()) != SQLITE_OK) return kEngineNoMemory;
  std::string cols;
  for (short i = 0; i < count; ++i)
    cols += (i ? ", " : "") + quote_identifier(fields[static_cast<size_t>(list[i]) - 1].name);
  std::vector<FilterBind> binds;
  const std::string where = filter_sql(fields, filter_count, filters, &binds, 1, "");
  const std::string order = t.schema.keyed ? "+" + quote_identifier(fields[0].name)
                                           : std::string("__seq__");  // as above
  Statement select;
  // Unless ordered is set, the rows come in whatever order SQLite's plan yields.
  int rc = select.prepare(t.db.get(), "SELECT " + cols + " FROM data" + (where.empty() ? "" : " WHERE " + where) +
                                          (ordered ? " ORDER BY " + order : std::string()));
  if (rc != SQLITE_OK) return code_of_db(t.db.get(), rc, kEngineTableBusy);
  for (size_t i = 0; i < binds.size(); ++i) {
    const FilterBind& b = binds[i];
    const int at = static_cast<int>(i + 1);
    if (b.is_text)
      sqlite3_bind_blob(select.get(), at, b.text.data(), static_cast<int>(b.text.size()), SQLITE_STATIC);
    else
      sqlite3_bind_double(select.get(), at, b.number);
  }
  std::vector<EngineValue> values(static_cast<size_t>(count));
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    row_values(select.get(), fields, count, list, values.data());
    // A nonzero code from the visitor ends the walk and is returned unchanged; the destructor of
    // select then ends the read.
    if (short code = visit(context, values.data())) return code;
  }
  return rc == SQLITE_DONE ? kEngineOk : code_of_db(t.db.get(), rc, kEngineTableBusy);
}

short select_into(TableHandle source, const TableName& target, short field_count, const FieldHandle* fields,
                  short filter_count, const EngineFilter* filters, short durable, EngineProgress progress,
                  void* context, bool* done) {
  *done = false;
  std::string path, identity;
  if (short code = table_path(target.text, &path, &identity)) return code;
  // The target must exist and be closed in this program, as it is filled through a connection of
  // its own. These errors return with *done still false.
  if (table_is_open(identity)) return kEngineTableOpen;
  if (!file_exists(path)) return kEngineTableNotFound;
  int member = -1;
  const FileTable* src = file_table_of(source);
  // Changes of a unit or bulk work under way are not in the file yet.
  if (src->unit_member >= 0 || src->bulk || unit_connection_of(identity, &member) ||
      !numbers_finite(filter_count, filters))
    return kEngineOk;
  *done = true;
  // The temporary Progress lives until this call returns, which covers the time the handler holds
  // its address.
  return select_in_sqlite(*src, path, field_count, fields, filter_count, filters, durable, Progress{progress, context});
}

short select_each(TableHandle source, short field_count, const FieldHandle* fields, short filter_count,
                  const EngineFilter* filters, bool ordered, EngineVisit visit, void* context, bool* done) {
  FileTable* t = file_table_of(source);
  *done = t->unit_member < 0 && !t->bulk && numbers_finite(filter_count, filters);
  // kEngineOk with *done false means that no row was visited, not that the table had none.
  if (!*done) return kEngineOk;
  release_snapshot(*t);
  return each_in_sqlite(*t, field_count, fields, filter_count, filters, ordered, visit, context);
}

}  // namespace

void file_select_ops(EngineBackend& b) {
  b.select_into = select_into;
  b.select_each = select_each;
}
