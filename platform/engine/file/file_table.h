// The table files' own part of the engine's state: SQLite statements and
// connections, an open table file, and the calls the parts of this backend
// share.
#pragma once
#include <sqlite3.h>

#include "platform/engine/engine_state.h"
#include "platform/engine/row_source.h"
#include "platform/engine/table_transfer.h"

// One prepared statement, finalized with its owner. A statement may be
// prepared at once or at its first use (prepare_later), so that opening a
// table prepares only what its first calls need.
class Statement {
 public:
  Statement() = default;
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  int prepare(sqlite3* db, const std::string& sql);
  void prepare_later(sqlite3* db, std::string sql);
  // The statement, prepared now if it was deferred; null when that failed.
  sqlite3_stmt* get();
  // Steps once; resets when the statement is done (not on SQLITE_ROW).
  int step();
  void reset() {
    if (stmt_) {
      sqlite3_reset(stmt_);
      sqlite3_clear_bindings(stmt_);
    }
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  sqlite3* db_ = nullptr;  // with sql_: prepared at the first get
  std::string sql_;
  int error_ = SQLITE_OK;
};

// A connection, closed with its owner unless it is only borrowed (the
// connection of a unit of work, which the unit closes).
class Connection {
 public:
  Connection() = default;
  ~Connection() { close(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  int open(const std::string& path, int flags);
  void close();
  void borrow(sqlite3* db) {
    close();
    db_ = db;
    owned_ = false;
  }
  void swap(Connection& other) {
    std::swap(db_, other.db_);
    std::swap(owned_, other.owned_);
  }
  sqlite3* get() const { return db_; }
  int exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

 private:
  sqlite3* db_ = nullptr;
  bool owned_ = true;
};

// Statements of a search on one field, prepared at its first search:
// st[kind * 4 + from] finds the first record whose value is equal (kind 0) or
// greater (kind 1), from the start of the table (from 0), after a record
// (1), from a record on (2), or after the blank key (3).
struct FieldSearch {
  Statement st[8];
  Statement window[8];  // the same within the first records along the key's index
  // From the start of the table (by kind): whether a record among the first
  // in the table's own order matches, and the window reaching further.
  Statement probe[2];
  Statement reach[2];
};

// A look at the header of a table's WAL index (file/wal_watch.h): an
// unchanged header tells a call that nobody committed since the last look.
class WalWatch {
 public:
  // After the connection's first read transaction.
  void attach(sqlite3* db);
  // Copies the header; false when there is nothing to watch.
  bool read(uint32_t out[12]) const;
  // Whether the header is still the one seen (false when nothing is watched),
  // compared where it lies.
  bool unchanged(const uint32_t seen[12]) const;

 private:
  const uint32_t* map_ = nullptr;
};

// The rows of a table file as the moves read them (row_source.h): ordered,
// limited statements of SQLite, read lazily or by a live walk where a walk
// may (cursor.cpp, table_order.cpp, search.cpp).
const RowSource& file_rows();

// A table file open: its connection, its statements, and what it knows of
// the other programs' commits.
struct FileTable : Table {
  FileTable() { source = &file_rows(); }
  WalWatch watch;
  uint32_t seen[12] = {};
  bool seen_valid = false;  // seen holds the header read before the last data_version look
  Connection parked;        // the table's own connection while it works in a unit
  Connection db;
  std::string path;     // host path of the .DB file, as opened
  int64_t version = 0;  // PRAGMA data_version of the last look
  Statement select_row, select_ahead, select_ahead_all, select_ahead_after, select_ahead_nonblank, insert_row,
      update_row, update_rest, delete_row, data_version, begin, commit, rollback;
  // Steps along the table's order: the first, the last, the first from (or
  // the last before) a key, a blank key, whether a record is there.
  Statement select_first, select_last, select_from, select_before, select_blank, select_exists, count_rows;
  std::vector<std::unique_ptr<FieldSearch>> searches;  // by field, made at the first search on it
  // Lazy reads. Once a walk is under way, its rows are read with only the
  // fields that record buffers of the table were asked for in at least one
  // of every 8 records got (reading a missing field later costs a look-up) (Table's asks by field and gets, counted
  // from one read ahead to the next) and the key; the others are left missing in the rows and in the buffers that take
  // them. Meanwhile the table holds the read snapshot of those rows (hold, a statement left on a row), so that a
  // buffer's missing fields read later are the record as it was when it was
  // got. Before the snapshot goes (another program's commit seen, a write of
  // ours, the end of the walk) every buffer's missing fields are read.
  // Fields asked for since the walk began: a buffer's missing ones among them
  // are read together, by one look-up (fill_row, for the fields of fill_fields).
  Statement fill_row;
  uint64_t fill_fields = 0;
  bool fill_ready = false;
  bool whole_rows = false;  // written since the walk began (record_first): it reads whole records
  bool holding = false;
  Statement hold;
  Statement lazy_ahead[4];  // as select_ahead, _all, _after, _nonblank with the fields of lazy_fields
  uint64_t lazy_fields[4] = {};
  bool lazy_ready[4] = {};
  // A live walk. Where a walk along the table's order would read its rows
  // lazily, it steps one statement instead (a lazy_ahead one without a
  // limit, with the fields asked for since the walk began), one row per
  // record_next, and nothing is copied ahead: a buffer got on the row it
  // stands on reads those fields from the statement's row while the walk is
  // there (Recbuf::live_row), and the others, and later every one, from the
  // snapshot the walk holds like any lazy read. The walk ends with the
  // snapshot.
  Statement* live = nullptr;               // the statement of the live walk under way
  int64_t live_rowid = 0;                  // the row it stands on
  uint64_t live_fields = 0;                // the fields its statement reads
  std::array<uint8_t, 64> live_columns{};  // by field, the statement's column of each
  uint64_t live_row = 0;                   // counts the rows live walks stood on, to tell a buffer's row
  // Appends waiting. During bulk work (not a unit's) a table without a key takes its
  // appended records in batches of kAppendBatch, each with the rowid SQLite
  // would give it (one above the largest: nobody else writes the table
  // meanwhile), written by one statement (insert_batch; insert_seq one by
  // one for fewer). Every other call on the table writes them first; a batch
  // that fails loses the whole bulk work.
  std::vector<std::vector<FieldValue>> waiting;
  size_t waiting_count = 0;
  int64_t next_rowid = 0;  // the rowid of the next append waiting, 0 until looked up
  Statement insert_batch, insert_seq, largest_seq;
};

constexpr size_t kAppendBatch = 8;

// The file table of a handle (the front checked it is open and a file).
inline FileTable* file_table_of(TableHandle handle) { return static_cast<FileTable*>(table_of(handle)); }
// An open table known to be a file.
inline FileTable& as_file(Table& t) { return static_cast<FileTable&>(t); }
bool is_file(const Table& t);

// Whether a buffer's missing fields can be read from the row its table's live walk stands on.
inline bool on_live_row(const FileTable& t, const Recbuf& r) { return t.live && r.live_row == t.live_row; }

// Maps an SQLite result to an engine code; busy is the code for a lock that
// did not come free within the busy timeout.
short code_of(int sqlite_rc, short busy);

// Connection settings for every table file: busy timeout, WAL, synchronous NORMAL.
int configure_connection(sqlite3* db);
short read_schema(sqlite3* db, Schema* schema);
// Writes the salt and hash into the file's meta table; an SQLite result.
int store_password(sqlite3* db, const std::string& salt, const std::string& hash);

// Statements of an open table, prepared on its current connection.
short prepare_table(FileTable& t);
// Units of work (unit.cpp): the member connection a table of that identity
// uses inside the unit under way, or null; and what a table closed inside the
// unit leaves with its member.
sqlite3* unit_connection_of(const std::string& identity, int* member);
void unit_table_closed(FileTable& t);
// Completes or clears a unit of work that a killed program left half-committed
// on the table at path (its "-unit" journal), before the table is used.
short settle_unit_journal(const std::string& path);
// The engine code of a failed SQLite call on db: disk full and write-protected
// media by the host's error number (a -shm file that could not grow is a full
// disk), else as code_of.
short code_of_db(sqlite3* db, int sqlite_rc, short busy);
// For the engine's crash tests: the commit of a unit ends the program (_exit)
// right after step 1 (the first journal written), 2 (every journal written),
// 3 (the first table committed) or 4 (every table committed); 0 never.
void unit_crash_after(int step);

// Lazy reads (see Table::asks): reads missing fields of a buffer (those of
// fields, every one by default) from its table's snapshot; the engine code.
short fill_missing(Recbuf& r, uint64_t fields = ~0ull);
// Reads the missing fields of every buffer of the table and lets its read
// snapshot go, with the rows read ahead that lack fields.
void release_snapshot(FileTable& t);
// Lets the snapshot go and reads every later walk whole (the table is written).
void stop_lazy_reads(FileTable& t);
// The record after from along the table's order by its live walk, begun
// there when the walk may read lazily (*used false when it may not, and
// nothing was done); at the end the snapshot goes.
short live_next(FileTable& t, const KeyEntry& from, bool* used, bool* found);
// Gets the current record into a buffer from the row the live walk stands
// on; false when the walk is not there.
bool live_get(FileTable& t, Recbuf& r);
// The first record whose field is equal to value (kind 0) or greater (kind
// 1), from the start of the table or after the current record, as the only
// row read ahead (search.cpp).
short search_rows(FileTable& t, FieldHandle field, const FieldValue& value, int kind, bool after_current, bool* found);
// Writes the appends waiting in bulk work (see Table::waiting); the engine
// code, after which on failure the bulk work is lost.
short write_waiting(FileTable& t);

// Cursor helpers shared by the record operations.
// The open table and the buffer of one of its records, or the code why not.
short check_table_record(TableHandle table, RecordHandle record, FileTable** t, Recbuf** r);
short sync_table(FileTable& t);
// 0, or the code of a failure after which SQLite rolled the bulk work back
// (disk full, I/O error): the bulk work is lost, and every later write of it
// and engine_end_bulk report that code.
short bulk_lost(FileTable& t);
// Moves the pending keys of bulk appends into the position index.
void settle_keys(FileTable& t);
// Drops the position index and finds the current record again in the table as
// it is now (after another program's commit, or after SQLite rolled our own
// work back): the same record when it is still there, else the one that took
// its place, with the cursor standing before it.
short reload_cursor(FileTable& t);
// Places the cursor on the first record of a table just opened.
short cursor_open(FileTable& t);
void bind_value(sqlite3_stmt* st, int index, const FieldDef& f, const FieldValue& v);
void read_value(sqlite3_stmt* st, int column, const FieldDef& f, FieldValue* v);
