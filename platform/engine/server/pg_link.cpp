// The server connection: login, statements with bound parameters, and the
// server's error states mapped onto the engine's codes.
#include "platform/engine/server/pg_link.h"

#include <time.h>

#include <cstring>

#include "platform/engine/engine_codes.h"

namespace {

// The parameters as libpq takes them, pointing into the PgParams.
struct BoundParams {
  std::vector<const char*> values;
  std::vector<int> lengths, formats;
  explicit BoundParams(const std::vector<PgParam>& params) {
    values.reserve(params.size());
    lengths.reserve(params.size());
    formats.reserve(params.size());
    for (const PgParam& p : params) {
      values.push_back(p.null ? nullptr : p.value.c_str());
      lengths.push_back(static_cast<int>(p.value.size()));
      formats.push_back(p.binary ? 1 : 0);
    }
  }
  int count() const { return static_cast<int>(values.size()); }
};

// Whether the last statement that went to a server met a connection that was
// gone, or could not log in (rather than an answer of the server).
bool g_connection_lost = false;

// Keeps libpq's notices (NOTICE, WARNING) off the terminal: the program's
// screen belongs to the program.
void quiet(void*, const char*) {}

}  // namespace

// How this program's connections name themselves in pg_stat_activity.
std::string& pg_application_name() {
  static std::string name = "storedoc";
  return name;
}

void pg_set_application_name(const std::string& name) {
  // The server keeps 63 bytes of it; a cut UTF-8 character would be refused.
  size_t end = 0;
  for (size_t at = 0; at < name.size();) {
    const auto lead = static_cast<unsigned char>(name[at]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (at + length > 63) break;
    at += length;
    end = at;
  }
  pg_application_name() = end ? name.substr(0, end) : "storedoc";
}

short PgLink::open(const std::string& url, int lock_ms) {
  close();
  error_.clear();
  if (url.rfind("postgresql://", 0) != 0 && url.rfind("postgres://", 0) != 0) return kEngineInvalidArgument;
  // The server speaks UTF-8 or anything else to us: we only ever send and
  // read bytes (bytea) and numbers, so the client encoding does not matter.
  // Every call is bounded in time: a server that does not answer, or a
  // network that went silent, ends the call within about ten seconds (a login
  // in five, data unacknowledged for eight, an idle connection found dead by
  // its keepalives in nine). They come before the URL, so that a URL that
  // sets one of them has its own way.
  const char* keys[] = {"connect_timeout",
                        "keepalives",
                        "keepalives_idle",
                        "keepalives_interval",
                        "keepalives_count",
                        "tcp_user_timeout",
                        "dbname",
                        "application_name",
                        nullptr};
  const char* values[] = {"5", "1", "5", "2", "2", "8000", url.c_str(), pg_application_name().c_str(), nullptr};
  conn_ = PQconnectdbParams(keys, values, 1);
  if (!conn_) return kEngineNoMemory;
  if (PQstatus(conn_) != CONNECTION_OK) {
    const char* msg = PQerrorMessage(conn_);
    error_ = msg ? msg : "";
    bool refused = error_.find("authentication") != std::string::npos || error_.find("password") != std::string::npos;
    g_connection_lost = !refused;
    close();
    return refused ? kEngineNoAccess : kEngineHardwareError;
  }
  url_ = url;
  lost_transaction_ = false;
  lock_ms_ = lock_ms;
  short rc = setup(lock_ms);
  if (rc != kEngineOk) close();
  return rc;
}

static int64_t coarse_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void PgLink::look_at_socket() {
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK || PQtransactionStatus(conn_) != PQTRANS_IDLE) return;
  // A connection left alone for a while may have died meanwhile (its
  // keepalives found the network silent, the server went away): reading the
  // socket finds that out before a statement is sent, so that the statement
  // goes to a new session at once instead of failing on the dead one.
  const int64_t ms = coarse_ms();
  if (ms - used_ms_ >= 1000) PQconsumeInput(conn_);
  used_ms_ = ms;
}

short PgLink::setup(int lock_ms) {
  PQsetNoticeProcessor(conn_, quiet, nullptr);
  ++session_;
  prepared_.clear();
  // The session's settings in one round trip (and the listening in one more).
  std::string ms = std::to_string(lock_ms > 0 ? lock_ms : 1) + "ms";
  short rc = exec("SELECT set_config('client_min_messages', 'error', false), set_config('lock_timeout', $1, false)",
                  {PgParam::text(ms)}, nullptr, kEngineFileBusy);
  if (rc == kEngineOk) lock_ms_ = lock_ms;
  if (rc == kEngineOk && listen_) rc = exec("LISTEN storedoc", kEngineFileBusy);
  return rc;
}

void PgLink::drain(const std::vector<int>& own_pids, std::vector<std::string>* names) {
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK) return;
  // What came with the last result is queued already; the socket is looked
  // at when a millisecond has passed since it was last read (a walk makes
  // hundreds of calls a millisecond, each of which would cost a system call).
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  int64_t ms = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  if (ms - read_ms_ >= 1) {
    PQconsumeInput(conn_);
    read_ms_ = ms;
  }
  while (PGnotify* n = PQnotifies(conn_)) {
    bool own = false;
    for (int pid : own_pids) own = own || pid == n->be_pid;
    if (!own && n->extra) names->emplace_back(n->extra);
    PQfreemem(n);
  }
}

void PgLink::settle() {
  if (!pending_) return;
  pending_ = false;
  while (PGresult* r = PQgetResult(conn_)) PQclear(r);
}

void PgLink::send_only(const std::string& sql, const std::vector<PgParam>& params) {
  settle();
  if (!conn_ || lost_transaction_ || PQstatus(conn_) != CONNECTION_OK) {
    exec(sql, params, nullptr, kEngineFileBusy);
    return;
  }
  const BoundParams bound(params);
  pending_ = PQsendQueryParams(conn_, sql.c_str(), bound.count(), nullptr, bound.values.data(), bound.lengths.data(),
                               bound.formats.data(), 0) != 0;
}

void PgLink::close() {
  pending_ = false;
  if (conn_) PQfinish(conn_);
  conn_ = nullptr;
  prepared_.clear();
}

short PgLink::set_lock_timeout(int lock_ms) {
  // A lock of another desk is waited for lock_ms (0 would wait forever: at
  // least one millisecond).
  std::string ms = std::to_string(lock_ms > 0 ? lock_ms : 1);
  short rc = exec("SELECT set_config('lock_timeout', $1, false)", {PgParam::text(ms + "ms")}, nullptr, kEngineFileBusy);
  if (rc == kEngineOk) lock_ms_ = lock_ms;
  return rc;
}

short PgLink::exec(const std::string& sql, const std::vector<PgParam>& params, PgResult* out, short busy) {
  return run(sql, nullptr, params, out, busy);
}

short PgLink::exec_prepared(const std::string& sql, const std::vector<PgParam>& params, PgResult* out, short busy,
                            bool binary) {
  settle();
  auto it = prepared_.find(sql);
  if (it != prepared_.end()) return run(sql, &it->second, params, out, busy, binary);
  if (!conn_ || lost_transaction_ || PQstatus(conn_) != CONNECTION_OK)
    return run(sql, nullptr, params, out, busy, binary);
  std::string name = "s" + std::to_string(prepared_.size() + 1);
  const PGTransactionStatusType before = PQtransactionStatus(conn_);
  PgResult prep(PQprepare(conn_, name.c_str(), sql.c_str(), static_cast<int>(params.size()), nullptr));
  if (PQstatus(conn_) != CONNECTION_OK) {
    // The connection went while preparing: the statement did not run, and a
    // transaction under way is gone with the session.
    error_ = PQerrorMessage(conn_);
    g_connection_lost = true;
    lost_transaction_ = before == PQTRANS_INTRANS || before == PQTRANS_INERROR;
    return kEngineHardwareError;
  }
  if (!prep.get() || PQresultStatus(prep.get()) != PGRES_COMMAND_OK)
    return run(sql, nullptr, params, out, busy, binary);
  prepared_.emplace(sql, name);
  return run(sql, &name, params, out, busy, binary);
}

short PgLink::begin_with(const std::string& sql, const std::vector<PgParam>& params, PgResult* out, short busy) {
  settle();
  if (!conn_ || lost_transaction_ || PQstatus(conn_) != CONNECTION_OK || PQtransactionStatus(conn_) != PQTRANS_IDLE) {
    short rc = exec("BEGIN", busy);
    if (rc == kEngineOk) rc = exec_prepared(sql, params, out, busy);
    if (rc != kEngineOk) exec("ROLLBACK", busy);
    return rc;
  }
  const std::vector<PgParam> none;
  const std::string begin = "BEGIN";
  short codes[2] = {};
  PgStep steps[2] = {{&begin, &none, nullptr, false, false, &codes[0]}, {&sql, &params, out, true, false, &codes[1]}};
  short code = pipeline(steps, 2, busy);
  if (code == kEngineOk) code = codes[0] ? codes[0] : codes[1];
  if (code != kEngineOk && conn_ && PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE)
    exec("ROLLBACK", busy);
  return code;
}

short PgLink::pipeline(PgStep* steps, size_t count, short busy) {
  settle();
  for (size_t i = 0; i < count; ++i) *steps[i].code = kEngineHardwareError;
  look_at_socket();
  auto one_by_one = [&]() -> short {
    for (size_t i = 0; i < count; ++i) {
      PgStep& s = steps[i];
      *s.code = s.prepared ? exec_prepared(*s.sql, *s.params, s.out, busy, s.binary)
                           : exec(*s.sql, *s.params, s.out, busy);
      // Without the server the rest does not run (and waits for no login of its own).
      if (*s.code == kEngineHardwareError && g_connection_lost) return kEngineHardwareError;
    }
    return kEngineOk;
  };
  if (!conn_ || lost_transaction_ || PQstatus(conn_) != CONNECTION_OK) return one_by_one();
  const PGTransactionStatusType before = PQtransactionStatus(conn_);
  // Statements not yet prepared are prepared first (once, a round trip each).
  std::vector<const std::string*> names(count, nullptr);
  for (size_t i = 0; i < count; ++i) {
    if (!steps[i].prepared) continue;
    auto it = prepared_.find(*steps[i].sql);
    if (it == prepared_.end()) {
      std::string name = "s" + std::to_string(prepared_.size() + 1);
      PgResult prep(
          PQprepare(conn_, name.c_str(), steps[i].sql->c_str(), static_cast<int>(steps[i].params->size()), nullptr));
      if (PQstatus(conn_) != CONNECTION_OK) {
        error_ = PQerrorMessage(conn_);
        g_connection_lost = true;
        lost_transaction_ = before == PQTRANS_INTRANS || before == PQTRANS_INERROR;
        return kEngineHardwareError;  // nothing ran; the next call logs in again
      }
      if (!prep.get() || PQresultStatus(prep.get()) != PGRES_COMMAND_OK) return one_by_one();
      it = prepared_.emplace(*steps[i].sql, name).first;
    }
    names[i] = &it->second;
  }
  if (!PQenterPipelineMode(conn_)) return one_by_one();
  bool sent = true;
  for (size_t i = 0; sent && i < count; ++i) {
    const BoundParams b(*steps[i].params);
    const int n = b.count(), result = steps[i].binary ? 1 : 0;
    sent = names[i] ? PQsendQueryPrepared(conn_, names[i]->c_str(), n, b.values.data(), b.lengths.data(),
                                          b.formats.data(), result) != 0
                    : PQsendQueryParams(conn_, steps[i].sql->c_str(), n, nullptr, b.values.data(), b.lengths.data(),
                                        b.formats.data(), result) != 0;
  }
  sent = sent && PQpipelineSync(conn_);
  // Each statement's result is followed by a null; the sync ends them.
  size_t at = 0;
  while (sent) {
    PGresult* got = PQgetResult(conn_);
    if (!got) {
      if (PQstatus(conn_) != CONNECTION_OK) break;
      continue;
    }
    PgResult res(got);
    ExecStatusType st = PQresultStatus(got);
    if (st == PGRES_PIPELINE_SYNC) break;
    if (at >= count) continue;
    PgStep& s = steps[at++];
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) {
      *s.code = kEngineOk;
      if (s.out) *s.out = std::move(res);
    } else if (st != PGRES_PIPELINE_ABORTED) {
      const char* msg = PQresultErrorMessage(got);
      error_ = msg ? msg : "";
      *s.code = PQstatus(conn_) != CONNECTION_OK ? kEngineHardwareError
                                                 : pg_code_of_state(PQresultErrorField(got, PG_DIAG_SQLSTATE), busy);
    }
    // An aborted statement keeps the hardware code: it did not run.
  }
  PQexitPipelineMode(conn_);
  if (!sent || PQstatus(conn_) != CONNECTION_OK) {
    error_ = PQerrorMessage(conn_);
    g_connection_lost = true;
    // A transaction under way is gone with the session: nothing more of it
    // may run on the next one.
    if (PQstatus(conn_) != CONNECTION_OK) lost_transaction_ = before == PQTRANS_INTRANS || before == PQTRANS_INERROR;
    return kEngineHardwareError;  // the next call logs in again
  }
  g_connection_lost = false;
  return kEngineOk;
}

short PgLink::run(const std::string& sql, const std::string* name, const std::vector<PgParam>& params, PgResult* out,
                  short busy, bool binary) {
  settle();
  if (!conn_) {
    g_connection_lost = true;
    return kEngineHardwareError;
  }
  look_at_socket();
  if (lost_transaction_) {
    bool ends = sql == "ROLLBACK" || sql == "COMMIT";
    if (ends) lost_transaction_ = false;
    if (sql == "ROLLBACK") return kEngineOk;
    g_connection_lost = true;
    return kEngineHardwareError;
  }
  if (PQstatus(conn_) != CONNECTION_OK) {
    // A transaction of a session that is gone is gone with it: nothing to roll
    // back, and no login to wait for.
    if (sql == "ROLLBACK") return kEngineOk;
    // Log in again; the settings of the session come back with it.
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK || setup(lock_ms_) != kEngineOk) {
      error_ = PQerrorMessage(conn_);
      g_connection_lost = true;
      return kEngineHardwareError;
    }
    name = nullptr;  // the statements prepared in the old session are gone
  }
  PGTransactionStatusType before = PQtransactionStatus(conn_);
  const BoundParams b(params);
  PgResult r(name ? PQexecPrepared(conn_, name->c_str(), b.count(), b.values.data(), b.lengths.data(), b.formats.data(),
                                   binary ? 1 : 0)
                  : PQexecParams(conn_, sql.c_str(), b.count(), nullptr, b.values.data(), b.lengths.data(),
                                 b.formats.data(), binary ? 1 : 0));
  bool in_transaction = before == PQTRANS_INTRANS || before == PQTRANS_INERROR || sql == "BEGIN" ||
                        sql.rfind("BEGIN ", 0) == 0 || sql.rfind("BEGIN;", 0) == 0;
  if (!r.get()) {
    error_ = PQerrorMessage(conn_);
    if (PQstatus(conn_) == CONNECTION_OK) return kEngineNoMemory;
    lost_transaction_ = in_transaction && sql != "COMMIT" && sql != "ROLLBACK";
    g_connection_lost = true;
    return kEngineHardwareError;
  }
  ExecStatusType st = PQresultStatus(r.get());
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
    const char* msg = PQresultErrorMessage(r.get());
    error_ = msg ? msg : "";
    if (PQstatus(conn_) != CONNECTION_OK) {
      lost_transaction_ = in_transaction && sql != "COMMIT" && sql != "ROLLBACK";
      g_connection_lost = true;
      return kEngineHardwareError;
    }
    g_connection_lost = false;
    return pg_code_of_state(PQresultErrorField(r.get(), PG_DIAG_SQLSTATE), busy);
  }
  g_connection_lost = false;
  if (out) *out = std::move(r);
  return kEngineOk;
}

bool pg_connection_lost() { return g_connection_lost; }

short pg_code_of_state(const char* state, short busy) {
  if (!state || std::strlen(state) != 5) return kEngineHardwareError;
  std::string s = state;
  if (s == "55P03" || s == "40P01" || s == "40001" || s == "57014")
    return busy;  // lock, deadlock, serialisation, timeout
  if (s == "23505") return kEngineKeyViolation;
  if (s == "42P01" || s == "3F000") return kEngineTableNotFound;
  if (s == "53100") return kEngineDiskFull;
  if (s == "53200") return kEngineNoMemory;
  if (s == "25006") return kEngineWriteProtected;  // read-only transaction (a standby)
  if (s.rfind("42501", 0) == 0 || s.rfind("28", 0) == 0) return kEngineNoAccess;
  if (s.rfind("08", 0) == 0 || s.rfind("57P", 0) == 0 || s.rfind("58", 0) == 0) return kEngineHardwareError;
  if (s.rfind("22", 0) == 0 || s.rfind("42", 0) == 0 || s.rfind("XX", 0) == 0) return kEngineTableCorrupt;
  return kEngineHardwareError;
}

bool pg_bytes_of(const std::string& hex, std::string* out) {
  out->clear();
  if (hex.size() < 2 || hex[0] != '\\' || hex[1] != 'x' || hex.size() % 2) return false;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  out->reserve((hex.size() - 2) / 2);
  for (size_t i = 2; i < hex.size(); i += 2) {
    int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

std::string pg_url_with_database(const std::string& url, const std::string& dbname) {
  size_t scheme = url.find("://");
  size_t path = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  size_t query = url.find('?', path == std::string::npos ? 0 : path);
  std::string tail = query == std::string::npos ? "" : url.substr(query);
  std::string head = path == std::string::npos ? url.substr(0, query) : url.substr(0, path);
  return head + "/" + dbname + tail;
}

std::string pg_printable_url(const std::string& url) {
  size_t scheme = url.find("://");
  if (scheme == std::string::npos) return "(server)";
  std::string rest = url.substr(scheme + 3);
  size_t end = rest.find_first_of("?#");
  if (end != std::string::npos) rest.resize(end);
  size_t slash = rest.find('/');
  std::string authority = slash == std::string::npos ? rest : rest.substr(0, slash);
  std::string path = slash == std::string::npos ? std::string() : rest.substr(slash);
  size_t at = authority.rfind('@');
  if (at != std::string::npos) {
    std::string user = authority.substr(0, at);
    size_t colon = user.find(':');
    if (colon != std::string::npos) user.resize(colon);
    authority = user + "@" + authority.substr(at + 1);
  }
  return url.substr(0, scheme + 3) + authority + path;
}
