// The SQLite plumbing of the table files: statements and connections, the
// engine codes of SQLite's results, a file's schema and stored password.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/engine/engine_codes.h"
#include "platform/engine/file/file_table.h"

// Replaces whatever was prepared or put off before. On failure stmt_ stays null and error_ keeps
// the code, so a caller may skip the check here and get the same code from step().
int Statement::prepare(sqlite3* db, const std::string& sql) {
  sqlite3_finalize(stmt_);
  stmt_ = nullptr;
  db_ = nullptr;
  sql_.clear();
  error_ = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_,
                              nullptr);
  return error_;
}

// Only stores the text; get() compiles it at first use. A mistake in the SQL thus shows up at the
// first get() or step(), and db must still be open then.
void Statement::prepare_later(sqlite3* db, std::string sql) {
  sqlite3_finalize(stmt_);
  stmt_ = nullptr;
  db_ = db;
  sql_ = std::move(sql);
  error_ = SQLITE_OK;
}

sqlite3_stmt* Statement::get() {
  if (!stmt_ && db_) {
    error_ = sqlite3_prepare_v3(db_, sql_.c_str(), static_cast<int>(sql_.size()), SQLITE_PREPARE_PERSISTENT, &stmt_,
                                nullptr);
    // db_ marks a statement still to be compiled. It stays set after a failure, so the next get()
    // tries again.
    if (error_ == SQLITE_OK) db_ = nullptr;
  }
  return stmt_;
}

int Statement::step() {
  sqlite3_stmt* st = get();
  // No statement and no error, as after preparing an empty text, counts as misuse.
  if (!st) return error_ != SQLITE_OK ? error_ : SQLITE_MISUSE;
  int rc = sqlite3_step(st);
  // The reset ends the statement's hold on the database but keeps its bindings. After SQLITE_ROW
  // the statement stays active so that its columns can be read; the caller steps on or resets it.
  if (rc != SQLITE_ROW) sqlite3_reset(st);
  return rc;
}

int Connection::open(const std::string& path, int flags) {
  close();
  int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  // A failed open usually still yields a handle that has to be closed. With db_ null afterwards,
  // code_of_db has no connection to ask and falls back on code_of.
  if (rc != SQLITE_OK) close();
  return rc;
}

void Connection::close() {
  // A borrowed connection is only let go, since its owner closes it. sqlite3_close_v2 puts off the
  // real close until the last statement is finalized, so statements may outlive this call.
  if (db_ && owned_) sqlite3_close_v2(db_);
  db_ = nullptr;
  owned_ = true;
}

namespace {

// A failed file operation of SQLite leaves the host's error number behind: a
// full disk and a write-protected medium have codes of their own.
short host_failure(int error, short otherwise) {
  switch (error) {
    case ENOSPC:
    case EDQUOT: return kEngineDiskFull;
    case EROFS:
    case EACCES:
    case EPERM: return kEngineWriteProtected;
    default: return otherwise;
  }
}

}  // namespace

short code_of_db(sqlite3* db, int rc, short busy) {
  // The low byte is the primary code: 522, a short read, gives 10, SQLITE_IOERR.
  int primary = rc & 0xff;
  // Growing a -shm file writes one byte into each of its new pages, and SQLite
  // keeps no error number of that write: it fails for want of room.
  if (db && primary == SQLITE_IOERR && sqlite3_extended_errcode(db) == SQLITE_IOERR_SHMSIZE) return kEngineDiskFull;
  if (db && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN)) {
    // The 0 stands for an error number without a code of its own; code_of then decides.
    short code = host_failure(sqlite3_system_errno(db), 0);
    if (code) return code;
  }
  return code_of(rc, busy);
}

// The caller picks the meaning of busy: mostly kEngineFileBusy while opening and kEngineTableBusy
// while working on the rows.
short code_of(int rc, short busy) {
  switch (rc & 0xff) {
    case SQLITE_IOERR: return host_failure(errno, kEngineHardwareError);
    case SQLITE_CANTOPEN: return host_failure(errno, kEngineFileNotFound);
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return kEngineOk;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return busy;
    case SQLITE_CONSTRAINT: return kEngineKeyViolation;
    case SQLITE_NOMEM: return kEngineNoMemory;
    case SQLITE_FULL: return kEngineDiskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM: return kEngineWriteProtected;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    // A missing table or column gives SQLITE_ERROR when a statement is prepared, so a file with
    // the wrong structure counts as corrupt.
    case SQLITE_ERROR:
    case SQLITE_SCHEMA: return kEngineTableCorrupt;
    default: return kEngineHardwareError;
  }
}

int configure_connection(sqlite3* db) {
  sqlite3_busy_timeout(db, engine_state().busy_ms);
  sqlite3_extended_result_codes(db, 0);
  int rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  return rc;
}

namespace {

std::string column_text(sqlite3_stmt* st, int col) {
  const void* p = sqlite3_column_blob(st, col);
  int n = sqlite3_column_bytes(st, col);
  // The length is taken from n, so zero bytes inside a salt survive. NULL and an empty value both
  // give an empty string.
  return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

}  // namespace

short read_schema(sqlite3* db, Schema* schema) {
  *schema = Schema{};
  // The fields and the table's settings in one statement; the fields are put
  // in their order here, which spares SQLite a sort.
  Statement st;
  // Column 0 tells the two kinds of row apart: 0 for a field, 1 for a setting. Column 3 holds the
  // type or the value accordingly.
  if (st.prepare(db, "SELECT 0, pos, name, type FROM fields UNION ALL SELECT 1, 0, name, value FROM meta") != SQLITE_OK)
    return kEngineTableCorrupt;
  std::vector<std::pair<int64_t, FieldDef>> fields;
  int rc;
  while ((rc = st.step()) == SQLITE_ROW) {
    std::string name = column_text(st.get(), 2);
    if (sqlite3_column_int(st.get(), 0) == 0) {
      FieldDef f;
      f.name = std::move(name);
      if (!field_type_valid(column_text(st.get(), 3).c_str(), &f)) return kEngineTableCorrupt;
      fields.emplace_back(sqlite3_column_int64(st.get(), 1), std::move(f));
    } else if (name == "keyed") {
      // A setting without a row keeps its value from Schema{}, and unknown names are passed over.
      schema->keyed = sqlite3_column_int(st.get(), 3) != 0;
    } else if (name == "salt") {
      schema->salt = column_text(st.get(), 3);
    } else if (name == "hash") {
      schema->hash = column_text(st.get(), 3);
    }
  }
  if (rc != SQLITE_DONE) return code_of(rc, kEngineFileBusy);
  // Later code takes fields[0] as the key without looking, so a table without fields is refused
  // here.
  if (fields.empty()) return kEngineTableCorrupt;
  // Only the order of pos counts: positions 1, 2 and 5 become indexes 0, 1 and 2.
  std::sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& f : fields) schema->fields.push_back(std::move(f.second));
  return kEngineOk;
}

// Opens no transaction; protect_table wraps the call in one, so that salt and hash change together
// or not at all.
int store_password(sqlite3* db, const std::string& salt, const std::string& hash) {
  Statement put;
  int rc = put.prepare(db, "INSERT OR REPLACE INTO meta (name, value) VALUES (?1, ?2)");
  for (auto& [key, value] : {std::pair<const char*, const std::string*>{"salt", &salt}, {"hash", &hash}}) {
    if (rc != SQLITE_OK) break;
    sqlite3_bind_text(put.get(), 1, key, -1, SQLITE_STATIC);
    sqlite3_bind_blob(put.get(), 2, value->data(), static_cast<int>(value->size()), SQLITE_TRANSIENT);
    rc = put.step();
    rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    put.reset();
  }
  return rc;
}
