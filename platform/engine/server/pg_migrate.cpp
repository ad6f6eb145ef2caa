// A table file onto the server: read whole, written through the server's
// own layout, read back and compared; and a server table into a table file.
#include "platform/engine/server/pg_migrate.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/engine/engine_codes.h"
#include "platform/engine/engine_state.h"
#include "platform/engine/server/pg_engine.h"
#include "platform/engine/server/pg_schema.h"
#include "platform/engine/server/pg_values.h"
#include "platform/engine/table_transfer.h"

namespace {

using Record = std::vector<FieldValue>;

// The table's key order: blank first, alpha by bytes, numbers by value.
bool key_less(const FieldDef& f, const FieldValue& a, const FieldValue& b) {
  // Two blanks count as equal, which keeps this a strict ordering as std::stable_sort requires.
  // Blank first matches the NULLS FIRST of the key index built by pg_create_table_steps.
  if (a.blank || b.blank) return a.blank && !b.blank;
  switch (f.kind) {
    case 'A': return a.bytes < b.bytes;  // std::string compares as unsigned bytes (char_traits<char>::lt)
    case 'S':
    case 'D': return a.integer < b.integer;
    default: return a.real < b.real;
  }
}

// Blankness is compared before anything else, and two blanks are equal whatever their value
// members hold.
bool same_value(const FieldDef& f, const FieldValue& a, const FieldValue& b) {
  if (a.blank != b.blank) return false;
  if (a.blank) return true;
  switch (f.kind) {
    case 'A': return a.bytes == b.bytes;
    case 'S':
    case 'D': return a.integer == b.integer;
    // Bit for bit, not by ==: 0.0 and -0.0 count as different, while a NaN equals a copy of itself
    // with the same bits.
    default: return std::memcmp(&a.real, &b.real, sizeof a.real) == 0;
  }
}

short read_file_table(const std::string& path, Schema* schema, std::vector<Record>* records) {
  if (short code = read_table_file(path, schema, records)) return code;
  // check_server_table compares by position, so a keyed table's records are put in key order here.
  // An unkeyed table keeps the order of the file.
  if (schema->keyed)
    std::stable_sort(records->begin(), records->end(),
                     [&](const Record& a, const Record& b) { return key_less(schema->fields[0], a[0], b[0]); });
  return kEngineOk;
}

// Adds the records and the protection in one transaction, so a failure leaves the table that
// pg_create_table made empty. rc is tested before each record: the first failure ends the loop.
short fill_server_table(PgLink& link, const ServerTable& t, const Schema& schema, const std::vector<Record>& records) {
  short rc = link.exec("BEGIN", kEngineFileBusy);
  for (size_t i = 0; rc == kEngineOk && i < records.size(); ++i) rc = pg_append_record(link, t, schema, records[i]);
  // pg_create_table leaves salt and hash NULL, so a table without a hash needs no update.
  if (rc == kEngineOk && !schema.hash.empty())
    rc = link.exec(
        "UPDATE " + quote_identifier(t.schema) + ".\"__meta__\" SET salt = $2, hash = $3 WHERE table_name = $1",
        {PgParam::text(t.table), PgParam::bytes(schema.salt), PgParam::bytes(schema.hash)}, nullptr, kEngineFileBusy);
  if (rc != kEngineOk) {
    // The code of the ROLLBACK is dropped so that the caller gets the first failure. After a lost
    // connection it also ends the state in which the link answers every statement with 126.
    link.exec("ROLLBACK", kEngineFileBusy);
    return rc;
  }
  return link.exec("COMMIT", kEngineFileBusy);
}

short check_server_table(PgLink& link, const ServerTable& t, const Schema& file_schema,
                         const std::vector<Record>& records) {
  Schema schema;
  short rc = pg_read_schema(link, t, &schema);
  if (rc != kEngineOk) return rc;
  // The field counts must agree before the loops below may index both schemas with the same i.
  if (schema.keyed != file_schema.keyed || schema.salt != file_schema.salt || schema.hash != file_schema.hash ||
      schema.fields.size() != file_schema.fields.size())
    return kEngineTableCorrupt;
  for (size_t i = 0; i < schema.fields.size(); ++i)
    if (schema.fields[i].name != file_schema.fields[i].name || schema.fields[i].type != file_schema.fields[i].type)
      return kEngineTableCorrupt;
  std::vector<Record> back;
  rc = pg_read_records(link, t, schema, &back);
  if (rc != kEngineOk) return rc;
  // Checked before the loops, which index records by the row numbers of back.
  if (back.size() != records.size()) return kEngineTableCorrupt;
  for (size_t r = 0; r < back.size(); ++r)
    for (size_t f = 0; f < schema.fields.size(); ++f)
      if (!same_value(schema.fields[f], back[r][f], records[r][f])) return kEngineTableCorrupt;
  return kEngineOk;
}

}  // namespace

short pg_migrate_table(const std::string& path, PgLink& link, const ServerTable& t, bool replace, size_t* records) {
  *records = 0;
  Schema schema;
  std::vector<Record> rows;
  short rc = read_file_table(path, &schema, &rows);
  // Nothing on the server has been touched yet, so an unreadable file leaves an existing table as
  // it was.
  if (rc != kEngineOk) return rc;
  bool exists = false;
  if ((rc = pg_table_exists(link, t, &exists)) != kEngineOk) return rc;
  if (exists && !replace) return kEngineTableOpen;
  // This commits on its own and drops an existing table of that name: with replace, the old
  // contents are gone from here on, even if a later step fails.
  if ((rc = pg_create_table(link, t, schema.fields, schema.keyed)) != kEngineOk) return rc;
  rc = fill_server_table(link, t, schema, rows);
  if (rc == kEngineOk) rc = check_server_table(link, t, schema, rows);
  if (rc != kEngineOk) {
    // The table's creation is already committed, so the rollback in fill_server_table can't undo
    // it; the table has to be dropped. rc keeps the failure that led here.
    pg_drop_table(link, t);
    return rc;
  }
  *records = rows.size();
  return kEngineOk;
}

short pg_read_file_table(const std::string& path, Schema* schema, std::vector<std::vector<FieldValue>>* records) {
  return read_file_table(path, schema, records);
}

// Opens no transaction of its own: unless the caller has one open, batches already inserted stay
// when a later one fails.
short pg_insert_records(PgLink& link, const ServerTable& t, const Schema& schema, const std::vector<Record>& records) {
  size_t n = schema.fields.size();
  // Rows per statement, for about 1000 parameters at most: 3 fields give 333 rows, so 700 records
  // go as 333, 333 and 34. A table of more than 1000 fields goes row by row. The schema must have
  // at least one field, or this divides by zero.
  size_t per = std::max<size_t>(1, 1000 / n);
  std::string cols;
  // "__seq__" is not listed: it is an identity column, which the server numbers itself.
  for (size_t i = 0; i < n; ++i) cols += (i ? ", \"f" : "\"f") + std::to_string(i + 1) + "\"";
  for (size_t at = 0; at < records.size(); at += per) {
    size_t count = std::min(per, records.size() - at);
    std::string sql = "INSERT INTO " + pg_table_name(t) + " (" + cols + ") VALUES ";
    std::vector<PgParam> params;
    params.reserve(count * n);
    for (size_t r = 0; r < count; ++r) {
      sql += r ? ", (" : "(";
      for (size_t i = 0; i < n; ++i) {
        params.push_back(pg_param_of(schema.fields[i], records[at + r][i]));
        // The parameter was pushed just before, so the size is its number, counted from 1: with 3
        // fields, the second row starts at $4.
        sql += (i ? ", $" : "$") + std::to_string(params.size()) + "::" + pg_column_type(schema.fields[i]);
      }
      sql += ")";
    }
    short rc = link.exec(sql, params, nullptr, kEngineFileBusy);
    if (rc != kEngineOk) return rc;
  }
  return kEngineOk;
}

short pg_server_has_table(PgLink& link, const ServerTable& t, bool* exists) { return pg_table_exists(link, t, exists); }

short pg_copy_to_file(PgLink& link, const ServerTable& t, const char* name, size_t* records) {
  *records = 0;
  if (!engine_state().initialised) return kEngineNotInitialised;
  std::string path, identity;
  short rc = table_path(name, &path, &identity);
  if (rc != kEngineOk) return rc;
  if (!directory_of_exists(path)) return kEngineDirNotFound;
  if (table_is_open(identity)) return kEngineTableOpen;
  Schema schema;
  if ((rc = pg_read_schema(link, t, &schema)) != kEngineOk) return rc;
  // One server transaction: the records of one moment.
  if ((rc = link.exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", kEngineTableBusy)) != kEngineOk) return rc;
  std::vector<Record> rows;
  rc = pg_read_records(link, t, schema, &rows);
  // Runs after a failed read too, so that the link isn't left inside the transaction; rc still
  // holds the code of the read.
  link.exec("COMMIT", kEngineTableBusy);
  if (rc != kEngineOk) return rc;
  // The fresh table: a table of its own name in a folder of its own beside the target.
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  std::string scratch = dir + "/.copy-XXXXXX";
  // mkdtemp writes the folder's real name over the X's in scratch, so the paths below must be
  // built after it.
  if (!::mkdtemp(scratch.data())) return kEngineWriteProtected;
  std::string fresh_name = scratch + "/" + t.table;
  std::vector<const char*> names, types;
  for (const FieldDef& f : schema.fields) {
    // The pointers borrow the strings of schema.fields, which must not change until
    // table_create_keyed has returned.
    names.push_back(f.name.c_str());
    types.push_back(f.type.c_str());
  }
  rc = table_create_keyed(fresh_name.c_str(), static_cast<short>(names.size()), names.data(), types.data(),
                          schema.keyed ? 1 : 0);
  std::string fresh = fresh_name + ".DB";
  if (rc == kEngineOk) rc = fill_table_file(fresh, schema, rows);
  // Asked only once the new file is complete, right before the replacement, since another program
  // may have opened the target during the copy.
  if (rc == kEngineOk && file_exists(path) && open_elsewhere(path)) rc = kEngineFileBusy;
  if (rc == kEngineOk && !replace_table_file(fresh, path)) rc = kEngineWriteProtected;
  // Reached on success and failure alike. The files go first because rmdir removes only an empty
  // folder.
  remove_table_files(fresh);
  ::rmdir(scratch.c_str());
  if (rc == kEngineOk) *records = rows.size();
  return rc;
}
