// The program's connections to the server and the change notices that reach
// them.
#include <pthread.h>
#include <unistd.h>

#include <algorithm>

#include "platform/engine/engine_codes.h"
#include "platform/engine/server/pg_engine.h"

namespace {

// Set in a forked child (pthread_atfork), so that no call asks for its process id.
bool g_forked = false;

// Two connections: the main one reads and holds the open tables' locks; the
// writer listens for the change notices and makes the changes of records
// outside a unit, and a unit's transaction. So a commit of ours tells the
// writer's own session, which the server need not wake (a notice for another
// session of ours would cost a wake-up of it at every commit).
struct PgEngine {
  bool started = false;
  std::unique_ptr<PgLink> main;
  uint64_t main_session = 0;  // the session whose open-table locks are held
  std::unique_ptr<PgLink> writer;
  uint64_t writer_session = 0;  // the session whose notices were taken in
  std::vector<std::unique_ptr<PgLink>> spare;
  std::vector<int> own_pids;  // sessions of this program: their notices are our own changes
};

PgEngine& pg() {
  static PgEngine e;
  return e;
}

void note_pid(const PgLink& link) {
  int pid = link.backend_pid();
  auto& pids = pg().own_pids;
  if (pid && std::find(pids.begin(), pids.end(), pid) == pids.end()) pids.push_back(pid);
}

// A forked child has the parent's connections: it lets them be (closing them
// would end the parent's sessions) and opens its own.
}  // namespace

void pg_check_fork() {
  PgEngine& e = pg();
  if (e.started && !g_forked) return;
  if (!e.started) pthread_atfork(nullptr, nullptr, [] { g_forked = true; });
  if (g_forked) {
    if (e.main) e.main->forget();
    if (e.writer) e.writer->forget();
    for (auto& l : e.spare) l->forget();
    e.spare.clear();
    for (auto& slot : engine_state().tables)
      if (PgOpenTable* t = as_server(slot))
        if (t && t->server) {
          if (t->server->bulk_link) t->server->bulk_link->forget();
          t->server->bulk_link.reset();
          t->server->link = nullptr;
          t->bulk = false;
          t->unit_member = -1;
        }
    pg_unit_forget();
  }
  e.main.reset();
  e.writer.reset();
  e.own_pids.clear();
  e.main_session = 0;
  e.writer_session = 0;
  e.started = true;
  g_forked = false;
}

namespace {

void check_fork() { pg_check_fork(); }

}  // namespace

PgOpenTable* pg_table_of(TableHandle handle) {
  Table* t = table_of(handle);
  return t && t->backend == &server_backend() ? static_cast<PgOpenTable*>(t) : nullptr;
}

PgOpenTable* as_server(const std::unique_ptr<Table>& t) {
  return t && t->backend == &server_backend() ? static_cast<PgOpenTable*>(t.get()) : nullptr;
}

std::string pg_identity(const ServerTable& t) { return "pg:" + t.schema + "." + t.table; }

bool pg_route(const char* name, ServerTable* t, short* code) {
  bool on_server = false;
  *code = server_table_of(name, &on_server, t);
  // With a server set a name it cannot take is refused as a bad name, never
  // made a file inside the installation.
  if (*code) return !engine_server_url().empty();
  return on_server;
}

PgLink* pg_main_link(short* code) {
  check_fork();
  PgEngine& e = pg();
  *code = kEngineOk;
  int busy = engine_state().busy_ms;
  if (!e.main) {
    // The writer first: from the first call on, the notices are taken in.
    auto writer = std::make_unique<PgLink>();
    writer->set_listen(true);
    *code = writer->open(engine_server_url(), busy);
    if (*code) return nullptr;
    auto link = std::make_unique<PgLink>();
    *code = link->open(engine_server_url(), busy);
    if (*code) return nullptr;
    e.writer = std::move(writer);
    e.writer_session = e.writer->session();
    note_pid(*e.writer);
    e.main = std::move(link);
    e.main_session = e.main->session();
    note_pid(*e.main);
    pg_hold_desk(*e.main);
  } else if (e.main->lock_ms() != busy) {
    *code = e.main->set_lock_timeout(busy);
    if (*code) return nullptr;
  }
  return e.main.get();
}

PgLink* pg_writer_link(short* code) {
  PgEngine& e = pg();
  if (!pg_main_link(code)) return nullptr;
  int busy = engine_state().busy_ms;
  if (e.writer->lock_ms() != busy && (*code = e.writer->set_lock_timeout(busy)) != kEngineOk) return nullptr;
  return e.writer.get();
}

PgLink& pg_record_write_link(PgLink& table_link) {
  PgEngine& e = pg();
  if (&table_link != e.main.get() || !e.writer || pg_unit_active()) return table_link;
  return *e.writer;
}

std::unique_ptr<PgLink> pg_take_link(short* code) {
  check_fork();
  PgEngine& e = pg();
  *code = kEngineOk;
  std::unique_ptr<PgLink> link;
  if (!e.spare.empty()) {
    link = std::move(e.spare.back());
    e.spare.pop_back();
  } else {
    link = std::make_unique<PgLink>();
    *code = link->open(engine_server_url(), engine_state().busy_ms);
    if (*code) return nullptr;
  }
  if (link->lock_ms() != engine_state().busy_ms) *code = link->set_lock_timeout(engine_state().busy_ms);
  if (*code) return nullptr;
  note_pid(*link);
  return link;
}

void pg_give_back(std::unique_ptr<PgLink> link) {
  if (!link) return;
  check_fork();
  if (link->is_open() && pg().spare.size() < 4) pg().spare.push_back(std::move(link));
}

void pg_drain() {
  PgEngine& e = pg();
  if (!e.main || !e.writer || g_forked) return;
  note_pid(*e.main);
  note_pid(*e.writer);
  std::vector<std::string> names;
  e.writer->drain(e.own_pids, &names);
  auto& tables = engine_state().tables;
  for (const std::string& n : names)
    for (auto& slot : tables)
      if (PgOpenTable* t = as_server(slot))
        if (t && t->server && t->server->notice == n) t->server->stale = true;
  if (e.writer->session() != e.writer_session && e.writer->is_open()) {
    // The writer logged in again: notices of the time between are lost, so
    // every table is looked at again.
    e.writer_session = e.writer->session();
    for (auto& slot : tables)
      if (PgOpenTable* t = as_server(slot))
        if (t && t->server) t->server->stale = true;
  }
  if (e.main->session() != e.main_session && e.main->is_open()) {
    // A new session: the tables we hold open are held again; every table is
    // looked at again (pg_sync compares the sessions).
    e.main_session = e.main->session();
    pg_hold_desk(*e.main);
    for (auto& slot : tables)
      if (PgOpenTable* t = as_server(slot))
        if (t && t->server)
          e.main->exec("SELECT pg_try_advisory_lock_shared(hashtextextended($1, 1))",
                       {PgParam::text(t->server->notice)}, nullptr, kEngineFileBusy);
  }
}

void pg_touch_others(const PgOpenTable& t) {
  for (auto& slot : engine_state().tables)
    if (PgOpenTable* other = as_server(slot))
      if (other && other != &t && other->server && other->identity == t.identity) other->server->stale = true;
}

std::string engine_lost_server_name() {
  if (engine_server_url().empty()) return "";
  if (!pg_connection_lost()) return "";
  std::string name = pg_printable_url(engine_server_url());
  size_t scheme = name.find("://");
  if (scheme != std::string::npos) name.erase(0, scheme + 3);
  size_t at = name.find('@');
  if (at != std::string::npos) name.erase(0, at + 1);
  return name;
}

static void pg_engine_exit() {
  check_fork();
  PgEngine& e = pg();
  if (e.main) pg_drop_desk(*e.main);
  e.main.reset();
  e.writer.reset();
  e.spare.clear();
  e.own_pids.clear();
}

static void pg_set_busy_timeout(int ms) {
  PgEngine& e = pg();
  if (g_forked) return;
  if (e.main && e.main->is_open()) e.main->set_lock_timeout(ms);
  if (e.writer && e.writer->is_open()) e.writer->set_lock_timeout(ms);
}

void server_state_ops(EngineBackend& b) {
  b.set_busy_timeout = pg_set_busy_timeout;
  b.finish = pg_engine_exit;
}
