// A connection to the PostgreSQL server that holds an installation's tables,
// and the results of its statements. Every value reaches the server as a bound
// parameter; names only as quoted identifiers (quote_identifier). The URL may
// carry credentials: it is never logged, and printable_url() drops them.
#pragma once
#include <libpq-fe.h>

#include <cstdlib>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// The result of one statement, cleared with its owner.
class PgResult {
 public:
  PgResult() = default;
  explicit PgResult(PGresult* r) : r_(r) {}
  ~PgResult() { PQclear(r_); }
  PgResult(const PgResult&) = delete;
  PgResult& operator=(const PgResult&) = delete;
  PgResult(PgResult&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
  PgResult& operator=(PgResult&& o) noexcept {
    if (this != &o) {
      PQclear(r_);
      r_ = o.r_;
      o.r_ = nullptr;
    }
    return *this;
  }
  PGresult* get() const { return r_; }
  int rows() const { return r_ ? PQntuples(r_) : 0; }
  // Rows an INSERT, UPDATE or DELETE touched.
  long changed() const { return r_ ? std::atol(PQcmdTuples(r_)) : 0; }
  bool is_null(int row, int col) const { return PQgetisnull(r_, row, col) != 0; }
  std::string text(int row, int col) const {
    return std::string(PQgetvalue(r_, row, col), static_cast<size_t>(PQgetlength(r_, row, col)));
  }

 private:
  PGresult* r_ = nullptr;
};

// One bound parameter: null, or text in the server's text form, or raw bytes
// (bytea, sent in binary so that every byte stays as it is).
struct PgParam {
  bool null = true;
  bool binary = false;
  std::string value;
  static PgParam blank() { return {}; }
  static PgParam text(std::string v) { return {false, false, std::move(v)}; }
  static PgParam bytes(std::string v) { return {false, true, std::move(v)}; }
};

struct PgParam;

// One statement of a pipeline (PgLink::pipeline): its SQL, parameters, where
// its result goes, whether it is kept prepared and its result binary, and
// its code (0, the engine code of its failure, or 126 when it did not run).
struct PgStep {
  const std::string* sql;
  const std::vector<PgParam>* params;
  PgResult* out;
  bool prepared;
  bool binary;
  short* code;
};

class PgLink {
 public:
  PgLink() = default;
  ~PgLink() { close(); }
  PgLink(const PgLink&) = delete;
  PgLink& operator=(const PgLink&) = delete;
  // 0, or the engine code of the failure (126 when the server cannot be
  // reached, 12 when it refuses the login). lock_ms bounds every wait for a
  // row or table lock held by another connection (then the busy code).
  short open(const std::string& url, int lock_ms);
  void close();
  bool is_open() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }
  PGconn* get() const { return conn_; }
  // Runs sql with params ($1..$n); results in text form except bytea columns
  // read through text as the server's hex form (see bytes_of). 0 or the engine
  // code; busy is the code for a lock not granted in time.
  short exec(const std::string& sql, const std::vector<PgParam>& params, PgResult* out, short busy);
  short exec(const std::string& sql, short busy) { return exec(sql, {}, nullptr, busy); }
  // As exec, through a statement the server keeps prepared for this session
  // (prepared at its first use): the same one round trip, without parsing
  // and planning it again.
  // binary: the results in the server's binary form (see pg_binary_value_of).
  short exec_prepared(const std::string& sql, const std::vector<PgParam>& params, PgResult* out, short busy,
                      bool binary = false);
  // Sends the statements at once and takes their results: one round trip.
  // Gives 126 when the connection was lost (every step's code tells what
  // ran), else 0 with each step's code set. Outside a transaction the
  // statements run in one implicit transaction: a failed one skips the rest.
  short pipeline(PgStep* steps, size_t count, short busy);
  // Sends sql without waiting for its answer, which is taken (and dropped)
  // before the next statement: for a statement whose result does not matter
  // (letting a lock go), so that it costs no wait of its own.
  void send_only(const std::string& sql, const std::vector<PgParam>& params);
  // BEGIN and then sql (kept prepared, as exec_prepared) in one round trip
  // (libpq's pipeline); the result of sql. On a failure no transaction is
  // left open.
  short begin_with(const std::string& sql, const std::vector<PgParam>& params, PgResult* out, short busy);
  // With listen set before open, the session listens for the change notices
  // of the tables ("storedoc"), also after it logged in again.
  void set_listen(bool listen) { listen_ = listen; }
  // The notices that arrived (the payload of each), without a round trip:
  // only what the socket holds already. Notices of own_pids are left out.
  void drain(const std::vector<int>& own_pids, std::vector<std::string>* names);
  // Counts the logins: a new value means a new session (its locks, prepared
  // statements and notices of the old one are gone).
  uint64_t session() const { return session_; }
  // A transaction the server gave up after a failed statement (its COMMIT
  // would only roll it back).
  bool in_failed_transaction() const { return conn_ && PQtransactionStatus(conn_) == PQTRANS_INERROR; }
  int backend_pid() const { return conn_ ? PQbackendPID(conn_) : 0; }
  int lock_ms() const { return lock_ms_; }
  // After fork: the child lets the parent's connection be, without closing it.
  void forget() {
    conn_ = nullptr;
    pending_ = false;
    prepared_.clear();
  }
  short set_lock_timeout(int lock_ms);
  // The server's last message, without the URL or anything it carried.
  const std::string& last_error() const { return error_; }

  // A lost connection (the server restarted, the network dropped) gives 126
  // for the call that meets it; the next call logs in again. When a
  // transaction was under way, it is gone on the server: every statement up
  // to the caller's COMMIT (126) or ROLLBACK (0) gives 126, so no part of the
  // transaction runs on its own on the new connection.

 private:
  short setup(int lock_ms);
  short run(const std::string& sql, const std::string* name, const std::vector<PgParam>& params, PgResult* out,
            short busy, bool binary = false);
  PGconn* conn_ = nullptr;
  // Reads the socket of a connection idle for a second or more, so that a
  // connection that died meanwhile shows as lost before the next statement.
  void look_at_socket();
  int64_t used_ms_ = 0;
  // Takes the answer of a statement sent by send_only.
  void settle();
  bool listen_ = false;
  bool pending_ = false;  // send_only's answer is still to be taken
  int64_t read_ms_ = 0;   // when drain last read the socket (coarse monotonic clock)
  uint64_t session_ = 0;
  std::unordered_map<std::string, std::string> prepared_;  // SQL -> statement name
  std::string url_;
  int lock_ms_ = 0;
  bool lost_transaction_ = false;
  std::string error_;
};

// Whether the last statement sent to a server (on any connection) gave 126
// because the connection was gone or could not be made again.
bool pg_connection_lost();
// The engine code of a failed statement from its SQLSTATE; busy as above.
short pg_code_of_state(const char* sqlstate, short busy);
// The bytes of a bytea value in the server's hex text form ("\x4142").
bool pg_bytes_of(const std::string& hex, std::string* out);
// The name every later connection gives the server as its application_name
// (what pg_stat_activity shows): "storedoc" until set; the server keeps 63
// bytes, so a longer one is cut between characters.
void pg_set_application_name(const std::string& name);
std::string& pg_application_name();
// The URL as it may be shown or logged: scheme, host, port and database, no
// user name's password and no query options.
std::string pg_printable_url(const std::string& url);
// url with its database replaced by dbname (the rest, options too, kept).
std::string pg_url_with_database(const std::string& url, const std::string& dbname);
