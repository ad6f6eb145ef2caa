// Whole-table operations: create, open, close, delete, empty, copy, protect,
// and the questions about a table's structure.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "platform/engine/backend.h"
#include "platform/engine/engine_codes.h"
#include "platform/engine/file/file_table.h"

namespace {

constexpr int kOpenRw = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
constexpr int kOpenNew = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;

std::string random_salt() {
  std::string salt(16, '\0');
  int fd = ::open("/dev/urandom", O_RDONLY);
  ssize_t got = fd >= 0 ? ::read(fd, salt.data(), salt.size()) : -1;
  if (fd >= 0) ::close(fd);
  if (got != static_cast<ssize_t>(salt.size())) {
    std::random_device rd;
    for (char& c : salt) c = static_cast<char>(rd());
  }
  return salt;
}

// A table on a write-protected medium, or in a directory or file we may not
// write, cannot take its log: write-protected (124).
short writable(const std::string& path) {
  if (::access(path.c_str(), W_OK) != 0 && (errno == EROFS || errno == EACCES || errno == EPERM))
    return kEngineWriteProtected;
  std::string dir = path.substr(0, path.rfind('/') == std::string::npos ? 0 : path.rfind('/'));
  if (dir.empty()) dir = ".";
  if (::access(dir.c_str(), W_OK) != 0 && (errno == EROFS || errno == EACCES || errno == EPERM))
    return kEngineWriteProtected;
  return kEngineOk;
}

// Opens an existing table file on a connection of its own and checks the
// password. With an open table the connection stays in a read transaction
// (the table's first reads share it, and its lock, with the schema's), and
// the table's look at the WAL header is taken before it begins.
short open_existing(const std::string& path, Connection* db, Schema* schema, FileTable* opening = nullptr) {
  if (!file_exists(path)) return kEngineTableNotFound;
  short code = writable(path);
  if (code) return code;
  code = settle_unit_journal(path);
  if (code) return code == kEngineTableBusy ? kEngineFileBusy : code;
  int rc = db->open(path, kOpenRw);
  if (rc != SQLITE_OK) return code_of_db(db->get(), rc, kEngineFileBusy);
  rc = configure_connection(db->get());
  if (rc != SQLITE_OK) return code_of_db(db->get(), rc, kEngineFileBusy);
  if (opening) {
    // A header seen before the transaction is never newer than what it reads.
    opening->watch.attach(db->get());
    opening->seen_valid = opening->watch.read(opening->seen);
    if (db->exec("BEGIN") != SQLITE_OK) return kEngineFileBusy;
  }
  code = read_schema(db->get(), schema);
  if (code) return code;
  return check_password(*schema);
}

// A protected table that exists may only be replaced or removed with its password.
short may_replace(const std::string& path) {
  if (!file_exists(path)) return kEngineOk;
  Connection db;
  Schema schema;
  short code = open_existing(path, &db, &schema);
  if (code == kEngineNoAccess || code == kEngineFileBusy || code == kEngineTableBusy) return code;
  return kEngineOk;  // a damaged file may always be replaced
}

std::string fresh_name(const std::string& path) { return path + ".new"; }

// The fresh file under way holds an flock of ours, so that a program sweeping
// the leftovers of killed builds (engine_remove_leftovers) leaves it alone.
int g_fresh_lock = -1;

void release_fresh_lock() {
  if (g_fresh_lock >= 0) ::close(g_fresh_lock);
  g_fresh_lock = -1;
}

void remove_fresh(const std::string& fresh) {
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ::unlink((fresh + suffix).c_str());
  release_fresh_lock();
}

// Copies the table of src into the existing table file at path, inside one
// transaction of that file: a program that opens it meanwhile sees the old
// table or the new one, whole. 6 when the old file is no table at all.
short copy_into(sqlite3* src, const std::string& path) {
  Connection dst;
  int rc = dst.open(path, kOpenRw);
  if (rc == SQLITE_OK) rc = configure_connection(dst.get());
  if (rc == SQLITE_OK) rc = dst.exec("PRAGMA synchronous=FULL");
  if (rc != SQLITE_OK) return code_of_db(dst.get(), rc, kEngineFileBusy);
  sqlite3_backup* backup = sqlite3_backup_init(dst.get(), "main", src, "main");
  if (!backup) return code_of_db(dst.get(), sqlite3_errcode(dst.get()), kEngineFileBusy);
  rc = sqlite3_backup_step(backup, -1);
  int fin = sqlite3_backup_finish(backup);
  rc = rc == SQLITE_DONE ? fin : rc;
  return code_of_db(dst.get(), rc, kEngineFileBusy);
}

// The fresh file is built without a log and without syncs (nobody sees it
// before it is in place, and a failed build is removed); once closed, its
// content reaches the disk in one sync, before the rename makes it the table.
short sync_fresh(const std::string& fresh) {
  int fd = ::open(fresh.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kEngineHardwareError;
  int rc = ::fsync(fd);
  int error = errno;
  ::close(fd);
  if (rc == 0) return kEngineOk;
  return error == ENOSPC || error == EDQUOT ? kEngineDiskFull : kEngineHardwareError;
}

// Finishes a freshly built file: WAL mode recorded in its header, then either
// copied into the table it replaces or, for a new table, moved into place.
// A table that another program holds open is not replaced (file busy): its
// connection would go on writing a table that is no longer there.
short install_fresh(Connection* db, const std::string& fresh, const std::string& path, bool durable = true) {
  int rc = db->exec("PRAGMA journal_mode=WAL");
  if (rc != SQLITE_OK) {
    // Read before the close: the connection knows why (a full disk, ...).
    short code = code_of_db(db->get(), rc, kEngineFileBusy);
    db->close();
    remove_fresh(fresh);
    return code;
  }
  if (file_exists(path)) {
    short code = open_elsewhere(path) ? kEngineFileBusy : copy_into(db->get(), path);
    if (code != kEngineTableCorrupt) {
      db->close();
      remove_fresh(fresh);
      return code;
    }
  }
  db->close();
  short code = durable ? sync_fresh(fresh) : kEngineOk;
  if (code) {
    remove_fresh(fresh);
    return code;
  }
  if (!replace_table_file(fresh, path)) {
    remove_fresh(fresh);
    return kEngineHardwareError;
  }
  release_fresh_lock();
  return kEngineOk;
}

// A fresh file is for its owner only, and so are the log files SQLite gives it
// (they take the table's mode) - unless its directory is shared with a group
// (group-writable), in which case the group may read and write it too.
void owner_only(const std::string& fresh) {
  size_t slash = fresh.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : fresh.substr(0, slash);
  struct stat st;
  mode_t mode = 0600;
  if (::stat(dir.c_str(), &st) == 0 && (st.st_mode & S_IWGRP)) mode |= 0060;
  ::chmod(fresh.c_str(), mode);
}

// Starts the fresh file that is built beside path: what a failed build left
// removed, the file created for its owner, written without a log and without
// syncs until sync_fresh.
int open_fresh(const std::string& path, Connection* db, std::string* fresh) {
  *fresh = fresh_name(path);
  remove_fresh(*fresh);
  int rc = db->open(*fresh, kOpenNew);
  if (rc == SQLITE_OK) owner_only(*fresh);
  if (rc == SQLITE_OK) {
    release_fresh_lock();
    g_fresh_lock = ::open(fresh->c_str(), O_RDONLY | O_CLOEXEC);
    if (g_fresh_lock >= 0) (void)::flock(g_fresh_lock, LOCK_EX | LOCK_NB);
  }
  if (rc == SQLITE_OK) rc = db->exec("PRAGMA journal_mode=OFF");
  if (rc == SQLITE_OK) rc = db->exec("PRAGMA synchronous=OFF");
  return rc;
}

// Puts the fresh file in place once built is SQLITE_OK; a failed build goes.
short finish_fresh(int built, Connection* db, const std::string& fresh, const std::string& path, bool durable = true) {
  if (built != SQLITE_OK) {
    short code = code_of_db(db->get(), built, kEngineFileBusy);
    // A file that could not be made (SQLite's last errno is then that of its
    // read-only retry) in a folder we may not write: the medium is protected.
    if (code == kEngineFileNotFound || code == kEngineHardwareError) {
      size_t slash = fresh.rfind('/');
      std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : fresh.substr(0, slash);
      if (::access(dir.c_str(), W_OK) != 0 && (errno == EROFS || errno == EACCES || errno == EPERM))
        code = kEngineWriteProtected;
    }
    db->close();
    remove_fresh(fresh);
    return code;
  }
  return install_fresh(db, fresh, path, durable);
}

// The records of a working table as its fresh file takes them: the texts as
// put_alpha keeps them, appended in order.
struct FreshRecords {
  int32_t count = 0;
  const char* const* texts = nullptr;
};

int insert_fresh_records(sqlite3* db, const std::vector<FieldDef>& fields, const FreshRecords& records) {
  if (records.count == 0) return SQLITE_OK;
  std::string cols, params;
  for (size_t i = 0; i < fields.size(); ++i) {
    cols += (i ? ", " : "") + quote_identifier(fields[i].name);
    params += (i ? ", ?" : "?") + std::to_string(i + 1);
  }
  Statement insert;
  int rc = insert.prepare(db, "INSERT INTO data (" + cols + ") VALUES (" + params + ")");
  std::vector<FieldValue> values(fields.size());
  for (int32_t r = 0; rc == SQLITE_OK && r < records.count; ++r) {
    for (size_t i = 0; i < fields.size(); ++i) {
      const char* text = records.texts[static_cast<size_t>(r) * fields.size() + i];
      values[i].blank = false;
      values[i].bytes.assign(text, strnlen(text, static_cast<size_t>(fields[i].width)));
      bind_value(insert.get(), static_cast<int>(i + 1), fields[i], values[i]);
    }
    rc = insert.step();
    rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    insert.reset();
  }
  return rc;
}

}  // namespace

short prepare_table(FileTable& t) {
  sqlite3* db = t.db.get();
  const auto& fields = t.schema.fields;
  std::string cols, params, sets, rest;
  for (size_t i = 0; i < fields.size(); ++i) {
    std::string q = quote_identifier(fields[i].name);
    std::string p = "?" + std::to_string(i + 1);
    cols += (i ? ", " : "") + q;
    params += (i ? ", " : "") + p;
    sets += (i ? ", " : "") + q + " = " + p;
    if (i) rest += (i > 1 ? ", " : "") + q + " = " + p;
  }
  std::string seq = "?" + std::to_string(fields.size() + 1);
  // The table's order: the key, or the insertion order of an unkeyed table.
  std::string ord = t.schema.keyed ? quote_identifier(fields[0].name) : std::string("__seq__");
  std::string step = "SELECT __seq__, " + ord + " FROM data ";
  t.select_row.prepare_later(db, "SELECT " + cols + " FROM data WHERE __seq__ = ?1");
  t.select_ahead.prepare_later(
      db, "SELECT __seq__, " + cols + " FROM data WHERE " + ord + " >= ?1 ORDER BY " + ord + " LIMIT ?2");
  t.select_ahead_all.prepare_later(db, "SELECT __seq__, " + cols + " FROM data ORDER BY " + ord + " LIMIT ?2");
  t.select_ahead_after.prepare_later(
      db, "SELECT __seq__, " + cols + " FROM data WHERE " + ord + " > ?1 ORDER BY " + ord + " LIMIT ?2");
  t.select_ahead_nonblank.prepare_later(
      db, "SELECT __seq__, " + cols + " FROM data WHERE " + ord + " IS NOT NULL ORDER BY " + ord + " LIMIT ?2");
  t.insert_row.prepare_later(db, "INSERT INTO data (" + cols + ") VALUES (" + params + ")");
  std::string row = "(?";
  for (size_t i = 0; i < fields.size(); ++i) row += ", ?";
  row += ")";
  std::string rows = row;
  for (size_t i = 1; i < kAppendBatch; ++i) rows += ", " + row;
  t.insert_seq.prepare_later(db, "INSERT INTO data (__seq__, " + cols + ") VALUES " + row);
  t.insert_batch.prepare_later(db, "INSERT INTO data (__seq__, " + cols + ") VALUES " + rows);
  t.largest_seq.prepare_later(db, "SELECT max(__seq__) FROM data");
  t.waiting_count = 0;
  t.next_rowid = 0;
  t.update_row.prepare_later(db, "UPDATE data SET " + sets + " WHERE __seq__ = " + seq);
  // An update that keeps the key leaves the key's index alone.
  if (t.schema.keyed && fields.size() > 1)
    t.update_rest.prepare_later(db, "UPDATE data SET " + rest + " WHERE __seq__ = " + seq);
  t.delete_row.prepare_later(db, "DELETE FROM data WHERE __seq__ = ?1");
  t.begin.prepare_later(db, "BEGIN IMMEDIATE");
  t.commit.prepare_later(db, "COMMIT");
  t.rollback.prepare_later(db, "ROLLBACK");
  t.select_first.prepare_later(db, step + "ORDER BY " + ord + " LIMIT 1");
  t.select_last.prepare_later(db, step + "ORDER BY " + ord + " DESC LIMIT 1");
  t.select_from.prepare_later(db, step + "WHERE " + ord + " >= ?1 ORDER BY " + ord + " LIMIT 1");
  t.select_before.prepare_later(db, step + "WHERE " + ord + " < ?1 ORDER BY " + ord + " DESC LIMIT 1");
  t.select_blank.prepare_later(db, step + "WHERE " + ord + " IS NULL LIMIT 1");
  t.select_exists.prepare_later(db, "SELECT 1 FROM data WHERE __seq__ = ?1 AND " + ord + " IS ?2");
  t.count_rows.prepare_later(db, "SELECT count(*) FROM data");
  t.searches.clear();
  t.data_version.prepare_later(db, "PRAGMA data_version");
  t.hold.prepare_later(db, "SELECT 1 FROM data LIMIT 1");
  t.holding = false;
  for (bool& ready : t.lazy_ready) ready = false;
  t.fill_ready = false;
  t.live = nullptr;
  return kEngineOk;
}

namespace {

short build_table(const TableName& name, const std::vector<FieldDef>& fields, bool keyed, const FreshRecords& records,
                  bool durable) {
  std::string path, identity;
  short code = table_path(name.text, &path, &identity);
  if (code) return code;
  if (!directory_of_exists(path)) return kEngineDirNotFound;
  if (table_is_open(identity)) return kEngineTableOpen;
  code = may_replace(path);
  if (code) return code;

  std::string fresh;
  Connection db;
  int rc = open_fresh(path, &db, &fresh);
  std::string sql = "CREATE TABLE data (__seq__ INTEGER PRIMARY KEY";
  for (auto& f : fields)
    sql += ", " + quote_identifier(f.name) +
           (f.kind == 'A'                    ? " BLOB"
            : f.kind == 'N' || f.kind == '$' ? " REAL"
                                             : " INTEGER");
  sql += ")";
  if (rc == SQLITE_OK) rc = db.exec("BEGIN");
  if (rc == SQLITE_OK)
    rc = db.exec("CREATE TABLE fields (pos INTEGER PRIMARY KEY, name TEXT NOT NULL, type TEXT NOT NULL)");
  if (rc == SQLITE_OK) rc = db.exec("CREATE TABLE meta (name TEXT PRIMARY KEY, value)");
  if (rc == SQLITE_OK) rc = db.exec(sql.c_str());
  if (rc == SQLITE_OK && keyed)
    rc = db.exec(("CREATE UNIQUE INDEX data_key ON data (" + quote_identifier(fields[0].name) + ")").c_str());
  Statement put_field, put_meta;
  if (rc == SQLITE_OK) rc = put_field.prepare(db.get(), "INSERT INTO fields (pos, name, type) VALUES (?1, ?2, ?3)");
  for (size_t i = 0; rc == SQLITE_OK && i < fields.size(); ++i) {
    sqlite3_bind_int(put_field.get(), 1, static_cast<int>(i + 1));
    sqlite3_bind_text(put_field.get(), 2, fields[i].name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(put_field.get(), 3, fields[i].type.c_str(), -1, SQLITE_TRANSIENT);
    rc = put_field.step();
    rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    put_field.reset();
  }
  if (rc == SQLITE_OK) rc = put_meta.prepare(db.get(), "INSERT INTO meta (name, value) VALUES ('keyed', ?1)");
  if (rc == SQLITE_OK) {
    sqlite3_bind_int(put_meta.get(), 1, keyed ? 1 : 0);
    rc = put_meta.step();
    rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
  }
  if (rc == SQLITE_OK) rc = insert_fresh_records(db.get(), fields, records);
  if (rc == SQLITE_OK) rc = db.exec("COMMIT");
  return finish_fresh(rc, &db, fresh, path, durable);
}

short create_table(const TableName& name, const std::vector<FieldDef>& fields, bool keyed) {
  return build_table(name, fields, keyed, FreshRecords{}, true);
}

// A working table is made with its records in its fresh file, and not synced.
short create_working(const TableName& name, const std::vector<FieldDef>& fields, int32_t record_count,
                     const char* const* texts) {
  return build_table(name, fields, false, FreshRecords{record_count, texts}, false);
}

short table_there(const TableName& name, short* flag) {
  std::string path;
  short code = table_path(name.text, &path, nullptr);
  if (code) return code;
  *flag = file_exists(path) ? 1 : 0;
  return kEngineOk;
}

short delete_table(const TableName& name) {
  std::string path, identity;
  short code = table_path(name.text, &path, &identity);
  if (code) return code;
  if (!file_exists(path)) return kEngineTableNotFound;
  if (table_is_open(identity)) return kEngineTableOpen;
  code = writable(path);
  if (code) return code;
  // Looked at before any connection of ours is open (closing its descriptor would drop their locks).
  const bool elsewhere = open_elsewhere(path);
  {
    // One connection checks the password (a protected table goes only with
    // it; a damaged file may always go) and waits for a writer of another
    // program to finish before the files go.
    Connection db;
    Schema schema;
    code = open_existing(path, &db, &schema);
    if (code == kEngineNoAccess || code == kEngineFileBusy || code == kEngineTableBusy) return code;
    if (elsewhere) return kEngineFileBusy;
    if (db.get()) {
      sqlite3_busy_timeout(db.get(), engine_state().busy_ms);
      int rc = db.exec("BEGIN IMMEDIATE");
      if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) return kEngineFileBusy;
      if (rc == SQLITE_OK) db.exec("ROLLBACK");
    }
  }
  return remove_table_files(path) ? kEngineOk : kEngineHardwareError;
}

// Opens the file of a table that no handle of this program holds, for a
// change of the whole table; the engine's code.
short open_closed_table(const TableName& name, Connection* db, Schema* schema) {
  std::string path, identity;
  short code = table_path(name.text, &path, &identity);
  if (code) return code;
  if (table_is_open(identity)) return kEngineTableOpen;
  return open_existing(path, db, schema);
}

short empty_table(const TableName& name) {
  Connection db;
  Schema schema;
  if (short code = open_closed_table(name, &db, &schema)) return code;
  int rc = db.exec("BEGIN IMMEDIATE");
  if (rc == SQLITE_OK) rc = db.exec("DELETE FROM data");
  if (rc == SQLITE_OK)
    rc = db.exec("COMMIT");
  else
    db.exec("ROLLBACK");
  return code_of(rc, kEngineFileBusy);
}

short copy_table(const TableName& source, const TableName& target) {
  std::string spath, sid, tpath, tid;
  short code = table_path(source.text, &spath, &sid);
  if (code) return code;
  code = table_path(target.text, &tpath, &tid);
  if (code) return code;
  if (sid == tid) return kEngineInvalidArgument;
  if (table_is_open(tid)) return kEngineTableOpen;
  if (!directory_of_exists(tpath)) return kEngineDirNotFound;
  Connection src;
  Schema schema;
  code = open_existing(spath, &src, &schema);
  if (code) return code;
  code = may_replace(tpath);
  if (code) return code;

  std::string fresh;
  Connection dst;
  int rc = open_fresh(tpath, &dst, &fresh);
  if (rc == SQLITE_OK) {
    sqlite3_backup* backup = sqlite3_backup_init(dst.get(), "main", src.get(), "main");
    if (!backup) {
      rc = sqlite3_errcode(dst.get());
    } else {
      rc = sqlite3_backup_step(backup, -1);
      int fin = sqlite3_backup_finish(backup);
      rc = rc == SQLITE_DONE ? fin : rc;
    }
  }
  return finish_fresh(rc, &dst, fresh, tpath);
}

short protect_table(const TableName& name, const char* password) {
  Connection db;
  Schema schema;
  if (short code = open_closed_table(name, &db, &schema)) return code;
  std::string salt = random_salt();
  std::string hash = password_hash(salt, password);
  int rc = db.exec("BEGIN IMMEDIATE");
  if (rc == SQLITE_OK) rc = store_password(db.get(), salt, hash);
  if (rc == SQLITE_OK)
    rc = db.exec("COMMIT");
  else
    db.exec("ROLLBACK");
  return code_of(rc, kEngineFileBusy);
}

short open_table(const TableName& name, TableHandle* out) {
  auto& s = engine_state();
  auto t = std::make_unique<FileTable>();
  t->backend = &file_backend();
  short code = table_path(name.text, &t->path, &t->identity);
  if (code) return code;
  size_t slot = 0;
  while (slot < s.tables.size() && s.tables[slot]) ++slot;
  if (slot >= kMaxTables) return kEngineNoTableHandle;
  int member = -1;
  if (sqlite3* shared = unit_connection_of(t->identity, &member)) {
    // A table of the unit under way works on the unit's connection, inside its transaction.
    t->db.borrow(shared);
    code = read_schema(shared, &t->schema);
    if (!code) code = check_password(t->schema);
    t->unit_member = member;
    t->bulk = true;
  } else {
    code = open_existing(t->path, &t->db, &t->schema, t.get());
  }
  if (code) return code;
  code = prepare_table(*t);
  if (code) return code;
  if (t->unit_member >= 0) {
    int rc = t->data_version.step();
    if (rc != SQLITE_ROW) return code_of(rc, kEngineFileBusy);
    t->version = sqlite3_column_int64(t->data_version.get(), 0);
    t->data_version.reset();
    t->watch.attach(t->db.get());
  } else {
    // The version is asked for when the header first moves; the table is
    // then looked at again, as after another program's commit.
    t->version = -1;
  }
  code = cursor_open(*t);
  if (code) return code == kEngineTableBusy ? kEngineFileBusy : code;
  if (t->unit_member < 0 && t->db.exec("COMMIT") != SQLITE_OK) return kEngineFileBusy;
  if (slot == s.tables.size()) s.tables.emplace_back();
  s.tables[slot] = std::move(t);
  *out = static_cast<TableHandle>(slot + 1);
  return kEngineOk;
}

short close_table(TableHandle table) {
  auto& s = engine_state();
  FileTable* t = file_table_of(table);
  if (t->unit_member >= 0)
    unit_table_closed(*t);  // the unit keeps its work
  else if (t->bulk)
    t->rollback.step();  // unfinished bulk work is not kept
  for (auto& r : s.recbufs)
    if (r && r->table == table) r.reset();
  s.tables[static_cast<size_t>(table) - 1].reset();
  return kEngineOk;
}

short bulk_begin(TableHandle table) {
  FileTable* t = file_table_of(table);
  if (t->bulk) return kEngineInvalidArgument;  // also inside a unit, which holds the table already
  stop_lazy_reads(*t);
  int rc = t->begin.step();
  if (rc != SQLITE_DONE) return code_of(rc, kEngineTableBusy);
  short code = sync_table(*t);
  if (code) {
    t->rollback.step();
    return code;
  }
  t->bulk = true;
  t->bulk_error = 0;
  t->next_rowid = 0;
  return kEngineOk;
}

short bulk_end(TableHandle table) {
  FileTable* t = file_table_of(table);
  if (!t->bulk || t->unit_member >= 0) return kEngineInvalidArgument;
  (void)write_waiting(*t);  // a failure loses the bulk work, told below
  short lost = bulk_lost(*t);
  t->bulk = false;
  t->bulk_error = 0;
  t->seen_valid = false;
  if (lost) return lost;
  int rc = t->commit.step();
  if (rc == SQLITE_DONE) {
    settle_keys(*t);
    return kEngineOk;
  }
  t->rollback.step();
  reload_cursor(*t);
  return code_of(rc, kEngineTableBusy);
}

short same_table(const TableName& a, const TableName& b, short* same) {
  std::string path_a, path_b, identity_a, identity_b;
  short code = table_path(a.text, &path_a, &identity_a);
  if (code == kEngineOk) code = table_path(b.text, &path_b, &identity_b);
  if (code) return code;
  *same = identity_a == identity_b ? 1 : 0;
  return kEngineOk;
}

}  // namespace

void file_table_ops(EngineBackend& b) {
  b.table_same = same_table;
  b.table_open = open_table;
  b.table_exists = table_there;
  b.table_create = create_table;
  b.table_create_working = create_working;
  b.table_delete = delete_table;
  b.table_empty = empty_table;
  b.table_protect = protect_table;
  b.table_copy = copy_table;
  b.table_close = close_table;
  b.begin_bulk = bulk_begin;
  b.end_bulk = bulk_end;
}
