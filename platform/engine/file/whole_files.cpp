// Whole table files read and written for the copies between the backends
// (table_transfer.h).
#include "platform/engine/table_transfer.h"

#include "platform/engine/engine_codes.h"
#include "platform/engine/file/file_table.h"

short read_table_file(const std::string& path, Schema* schema, std::vector<std::vector<FieldValue>>* records) {
  // Read through a connection that may write, when the file lets it: the last
  // one to close folds the log back into the table and removes its -wal and
  // -shm files, which a read-only one would leave beside the table for good.
  Connection db;
  int rc = db.open(path, SQLITE_OPEN_READWRITE);
  if (rc != SQLITE_OK) rc = db.open(path, SQLITE_OPEN_READONLY);
  if (rc != SQLITE_OK) return rc == SQLITE_CANTOPEN ? kEngineTableNotFound : code_of(rc, kEngineFileBusy);
  sqlite3_busy_timeout(db.get(), engine_state().busy_ms);
  // One read transaction: the schema and the records of one moment.
  if ((rc = db.exec("BEGIN")) != SQLITE_OK) return code_of(rc, kEngineFileBusy);
  short code = read_schema(db.get(), schema);
  if (code != kEngineOk) return code;
  std::string cols;
  for (size_t i = 0; i < schema->fields.size(); ++i) cols += (i ? ", " : "") + quote_identifier(schema->fields[i].name);
  Statement st;
  if (st.prepare(db.get(), "SELECT " + cols + " FROM data ORDER BY __seq__") != SQLITE_OK) return kEngineTableCorrupt;
  while ((rc = st.step()) == SQLITE_ROW) {
    std::vector<FieldValue>& r = records->emplace_back(schema->fields.size());
    for (size_t i = 0; i < schema->fields.size(); ++i)
      read_value(st.get(), static_cast<int>(i), schema->fields[i], &r[i]);
  }
  db.exec("COMMIT");
  if (rc != SQLITE_DONE) return code_of(rc, kEngineFileBusy);
  return kEngineOk;
}

short fill_table_file(const std::string& path, const Schema& schema,
                      const std::vector<std::vector<FieldValue>>& records) {
  Connection db;
  int rc = db.open(path, SQLITE_OPEN_READWRITE);
  if (rc != SQLITE_OK) return code_of(rc, kEngineFileBusy);
  std::string cols, marks;
  for (size_t i = 0; i < schema.fields.size(); ++i) {
    cols += (i ? ", " : "") + quote_identifier(schema.fields[i].name);
    marks += (i ? ", ?" : "?") + std::to_string(i + 1);
  }
  rc = db.exec("BEGIN IMMEDIATE");
  Statement insert;
  if (rc == SQLITE_OK) rc = insert.prepare(db.get(), "INSERT INTO data (" + cols + ") VALUES (" + marks + ")");
  for (size_t r = 0; rc == SQLITE_OK && r < records.size(); ++r) {
    for (size_t i = 0; i < schema.fields.size(); ++i)
      bind_value(insert.get(), static_cast<int>(i + 1), schema.fields[i], records[r][i]);
    rc = insert.step();
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    insert.reset();
  }
  if (rc == SQLITE_OK && !schema.hash.empty()) rc = store_password(db.get(), schema.salt, schema.hash);
  if (rc == SQLITE_OK)
    rc = db.exec("COMMIT");
  else
    db.exec("ROLLBACK");
  if (rc == SQLITE_OK) rc = db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  return code_of_db(db.get(), rc, kEngineFileBusy);
}

short read_table_file_schema(const std::string& path, Schema* schema) {
  Connection db;
  if (db.open(path, SQLITE_OPEN_READONLY) != SQLITE_OK) return kEngineTableCorrupt;
  sqlite3_busy_timeout(db.get(), engine_state().busy_ms);
  return read_schema(db.get(), schema);
}
