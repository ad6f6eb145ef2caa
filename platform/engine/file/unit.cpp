// Units of work: several tables changed together and committed whole or not at
// all (the design is described in engine.h).
#define SQLITE_ENABLE_SESSION 1
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "platform/engine/backend.h"
#include "platform/engine/engine_codes.h"
#include "platform/engine/file/file_table.h"
#include "platform/engine/file/unit_journal.h"

namespace {

constexpr int kOpenRw = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;

// A locked table: its own connection inside BEGIN IMMEDIATE, synchronous FULL
// so that its commit is on the disk before its journal goes.
struct LockedTable {
  std::string path, identity;
  Connection db;
  sqlite3_session* session = nullptr;
  short error = 0;  // a failure after which SQLite rolled the table's work back
  ~LockedTable() {
    if (session) sqlite3session_delete(session);
  }
};

int g_crash_step = 0;

void crash_point(int step) {
  if (g_crash_step == step) ::_exit(0);
}

// Milliseconds of the monotonic clock, for waits bounded by the busy timeout.
int64_t monotonic_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool is_busy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// Opens and write-locks one table; busy gives busy_code.
short lock_table(LockedTable& m, short busy_code, bool record_changes) {
  if (!file_exists(m.path)) return kEngineTableNotFound;
  int rc = m.db.open(m.path, kOpenRw);
  if (rc == SQLITE_OK) rc = configure_connection(m.db.get());
  if (rc == SQLITE_OK) rc = m.db.exec("PRAGMA synchronous=FULL");
  if (rc != SQLITE_OK) return is_busy(rc) ? busy_code : code_of_db(m.db.get(), rc, busy_code);
  Schema schema;
  short code = read_schema(m.db.get(), &schema);
  if (code) return code == kEngineFileBusy ? busy_code : code;
  code = check_password(schema);
  if (code) return code;
  rc = m.db.exec("BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return is_busy(rc) ? busy_code : code_of_db(m.db.get(), rc, busy_code);
  if (record_changes) {
    if (sqlite3session_create(m.db.get(), "main", &m.session) != SQLITE_OK ||
        sqlite3session_attach(m.session, "data") != SQLITE_OK) {
      m.db.exec("ROLLBACK");
      return kEngineNoMemory;
    }
  }
  return kEngineOk;
}

void unlock_all(std::vector<std::unique_ptr<LockedTable>>& tables) {
  for (auto& m : tables)
    if (m->db.get() && !sqlite3_get_autocommit(m->db.get())) m->db.exec("ROLLBACK");
}

}  // namespace

struct UnitState {
  std::vector<std::unique_ptr<LockedTable>> members;  // in identity order
};

void unit_crash_after(int step) { g_crash_step = step; }

void UnitStateDeleter::operator()(UnitState* unit) const { delete unit; }

namespace {

UnitState* unit() { return engine_state().unit.get(); }

// Moves an open table onto the connection of its unit member, or back onto a
// connection of its own; either way its keys are read again at the next call.
short rebind(FileTable& t, int member) {
  release_snapshot(t);  // read on the connection it was taken on
  if (member >= 0) {
    t.parked.swap(t.db);
    t.db.borrow(unit()->members[static_cast<size_t>(member)]->db.get());
    t.bulk = true;
  } else {
    t.db.swap(t.parked);
    t.parked.close();
    if (!t.db.get()) {
      int rc = t.db.open(t.path, kOpenRw);
      if (rc == SQLITE_OK) rc = configure_connection(t.db.get());
      if (rc != SQLITE_OK) {
        t.db.close();
        return code_of(rc, kEngineTableBusy);
      }
    }
    t.bulk = false;
  }
  t.unit_member = member;
  t.bulk_error = 0;
  t.pending.clear();
  t.ahead.clear();
  t.seen_valid = false;
  t.version = -1;
  short code = prepare_table(t);
  if (!code) t.watch.attach(t.db.get());
  return code;
}

// Ends the unit: every table goes back to a connection of its own, the locks go.
void end_unit() {
  auto& s = engine_state();
  for (auto& t : s.tables)
    if (t && is_file(*t) && t->unit_member >= 0) {
      settle_keys(as_file(*t));
      rebind(as_file(*t), -1);
    }
  unlock_all(s.unit->members);
  s.unit.reset();
}

bool journal_present(const std::vector<std::unique_ptr<LockedTable>>& tables) {
  for (auto& m : tables)
    if (file_exists(unit_journal_path(m->path))) return true;
  return false;
}

}  // namespace

sqlite3* unit_connection_of(const std::string& identity, int* member) {
  UnitState* u = unit();
  if (!u) return nullptr;
  for (size_t i = 0; i < u->members.size(); ++i)
    if (u->members[i]->identity == identity) {
      if (member) *member = static_cast<int>(i);
      return u->members[i]->db.get();
    }
  return nullptr;
}

void unit_table_closed(FileTable& t) {
  UnitState* u = unit();
  if (!u || t.unit_member < 0) return;
  LockedTable& m = *u->members[static_cast<size_t>(t.unit_member)];
  if (t.bulk_error && !m.error) m.error = t.bulk_error;
}

short settle_unit_journal(const std::string& path) {
  std::string journal_path = unit_journal_path(path);
  if (!file_exists(journal_path)) return kEngineOk;
  UnitJournal journal;
  std::string bytes;
  if (!read_unit_journal(journal_path, &bytes)) return kEngineOk;  // settled by another program meanwhile
  if (!decode_unit_journal(bytes, canonical_folder_of(journal_path), &journal)) {
    // A journal is moved into place only whole: one that does not read back
    // whole is damaged, and it is cleared under the table's lock.
    LockedTable own;
    own.path = path;
    short code = lock_table(own, kEngineTableBusy, false);
    if (code) return code;
    if (unit_journal_id(journal_path).empty()) ::unlink(journal_path.c_str());
    own.db.exec("ROLLBACK");
    return kEngineOk;
  }
  // Every table of the unit is locked, in the journal's (identity) order.
  std::vector<std::unique_ptr<LockedTable>> tables;
  for (const UnitJournalEntry& e : journal.entries) {
    auto m = std::make_unique<LockedTable>();
    m->path = e.identity;
    m->identity = e.identity;
    if (!file_exists(m->path)) continue;  // a table deleted since has nothing to receive
    short code = lock_table(*m, kEngineTableBusy, false);
    if (code) {
      unlock_all(tables);
      return code;
    }
    tables.push_back(std::move(m));
  }
  if (unit_journal_id(journal_path) != journal.id) {
    unlock_all(tables);
    return kEngineOk;  // another program completed it while we waited
  }
  // The tables commit only once the journal lies beside every one of them, and
  // the journals go only once all have committed: a table with neither its
  // journal nor the unit's number means the unit never reached its commit,
  // and nothing of it is applied.
  bool reached = true;
  std::vector<sqlite3*> dbs(journal.entries.size(), nullptr);
  for (size_t i = 0, t = 0; i < journal.entries.size(); ++i) {
    const UnitJournalEntry& e = journal.entries[i];
    if (t >= tables.size() || tables[t]->identity != e.identity) continue;
    dbs[i] = tables[t++]->db.get();
    bool has_it = read_unit_sequence(dbs[i]) >= e.sequence;
    if (!has_it && unit_journal_id(unit_journal_path(e.identity)) != journal.id) reached = false;
  }
  short failure = kEngineOk;
  for (size_t i = 0; reached && i < journal.entries.size(); ++i) {
    const UnitJournalEntry& e = journal.entries[i];
    if (!dbs[i] || read_unit_sequence(dbs[i]) >= e.sequence) continue;  // this table has the unit already
    int rc = apply_unit_changeset(dbs[i], e.changeset);
    if (rc == SQLITE_OK) rc = write_unit_sequence(dbs[i], e.sequence);
    if (rc != SQLITE_OK) {
      failure = code_of_db(dbs[i], rc, kEngineTableBusy);
      break;
    }
  }
  if (failure) {
    unlock_all(tables);
    return failure;
  }
  for (auto& m : tables) {
    int rc = m->db.exec("COMMIT");
    if (rc != SQLITE_OK) {
      failure = code_of_db(m->db.get(), rc, kEngineTableBusy);
      if (!sqlite3_get_autocommit(m->db.get())) m->db.exec("ROLLBACK");
    }
  }
  if (failure) {
    unlock_all(tables);
    return failure;
  }
  for (auto& m : tables) remove_unit_journal(m->db.get(), m->path, journal.id);
  return kEngineOk;
}

namespace {

short begin_unit(const TableName* names, short count) {
  auto& s = engine_state();
  auto u = std::make_unique<UnitState>();
  for (short i = 0; i < count; ++i) {
    auto m = std::make_unique<LockedTable>();
    short code = table_path(names[i].text, &m->path, &m->identity);
    if (code) return code;
    bool again = false;
    for (auto& other : u->members) again = again || other->identity == m->identity;
    if (!again) u->members.push_back(std::move(m));
  }
  std::sort(u->members.begin(), u->members.end(),
            [](const auto& a, const auto& b) { return a->identity < b->identity; });
  // A table of ours in bulk work holds its own write lock.
  for (auto& t : s.tables)
    if (t && t->bulk)
      for (auto& m : u->members)
        if (m->identity == t->identity) return kEngineTableOpen;
  // A journal left by a killed program is completed first; one that appears
  // while we take the locks (its program was killed meanwhile, or is just
  // clearing the journals of a unit it committed) is completed and the locks
  // taken again, for as long as the busy timeout lasts.
  const int64_t deadline = monotonic_ms() + engine_state().busy_ms;
  for (;;) {
    for (auto& m : u->members) {
      short code = settle_unit_journal(m->path);
      if (code) return code;
    }
    short code = kEngineOk;
    for (auto& m : u->members) {
      code = lock_table(*m, kEngineTableBusy, true);
      if (code) break;
    }
    if (!code && !journal_present(u->members)) break;
    unlock_all(u->members);
    for (auto& m : u->members) {
      if (m->session) sqlite3session_delete(m->session);
      m->session = nullptr;
      m->db.close();
    }
    if (code) return code;
    if (monotonic_ms() >= deadline) return kEngineTableBusy;
    ::usleep(1000);  // let the other program finish clearing its journals
  }
  s.unit.reset(u.release());
  for (auto& t : s.tables) {
    if (!t || !is_file(*t)) continue;
    int member = -1;
    if (!unit_connection_of(t->identity, &member)) continue;
    short code = rebind(as_file(*t), member);
    if (!code) code = sync_table(as_file(*t));
    if (code) {
      end_unit();
      return code;
    }
  }
  return kEngineOk;
}

short abandon_unit() {
  auto& s = engine_state();
  if (!s.unit) return kEngineInvalidArgument;
  for (auto& t : s.tables)
    if (t && t->unit_member >= 0) t->pending.clear();  // the abandoned appends are not kept
  end_unit();
  return kEngineOk;
}

short commit_unit() {
  auto& s = engine_state();
  if (!s.unit) return kEngineInvalidArgument;
  auto& members = s.unit->members;
  // Work that SQLite rolled back (a full disk, an I/O error) loses the whole unit.
  short lost = kEngineOk;
  for (auto& t : s.tables)
    if (t && t->unit_member >= 0 && t->bulk_error && !lost) lost = t->bulk_error;
  for (auto& m : members)
    if (!lost && (m->error || sqlite3_get_autocommit(m->db.get()))) lost = m->error ? m->error : kEngineHardwareError;
  if (lost) {
    abandon_unit();
    return lost;
  }
  UnitJournal journal;
  journal.id = random_unit_id();
  std::vector<LockedTable*> changed;
  for (auto& m : members) {
    int size = 0;
    void* bytes = nullptr;
    if (sqlite3session_changeset(m->session, &size, &bytes) != SQLITE_OK) {
      sqlite3_free(bytes);
      abandon_unit();
      return kEngineNoMemory;
    }
    if (size > 0) {
      changed.push_back(m.get());
      journal.entries.push_back({m->identity, 0, std::string(static_cast<char*>(bytes), static_cast<size_t>(size))});
    }
    sqlite3_free(bytes);
  }
  bool journalled = changed.size() > 1;
  if (journalled) {
    for (size_t i = 0; i < changed.size(); ++i) {
      sqlite3* db = changed[i]->db.get();
      journal.entries[i].sequence = read_unit_sequence(db) + 1;
      int rc = write_unit_sequence(db, journal.entries[i].sequence);
      // The changed pages go to the log now, so that a full disk shows here,
      // before the journal makes the unit binding.
      if (rc == SQLITE_OK) rc = sqlite3_db_cacheflush(db);
      if (rc != SQLITE_OK) {
        short code = code_of_db(db, rc, kEngineTableBusy);
        abandon_unit();
        return code;
      }
    }
    for (size_t i = 0; i < changed.size(); ++i) {
      std::string bytes = encode_unit_journal(journal, canonical_folder_of(changed[i]->identity));
      short code = write_unit_journal(changed[i]->path, bytes);
      if (code) {
        for (size_t j = 0; j < i; ++j) ::unlink(unit_journal_path(changed[j]->path).c_str());
        abandon_unit();
        return code;
      }
      if (i == 0) crash_point(1);
    }
    crash_point(2);  // from here the unit is done
  }
  // The changed tables first: without a journal a failure there still abandons the rest.
  short failure = kEngineOk;
  std::vector<LockedTable*> order = changed;
  for (auto& m : members)
    if (std::find(changed.begin(), changed.end(), m.get()) == changed.end()) order.push_back(m.get());
  for (LockedTable* m : order) {
    if (failure && !journalled) break;
    int rc = m->db.exec("COMMIT");
    if (rc != SQLITE_OK && !failure) failure = code_of_db(m->db.get(), rc, kEngineTableBusy);
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(m->db.get())) m->db.exec("ROLLBACK");
    if (m == order.front()) crash_point(3);
  }
  crash_point(4);
  if (journalled && !failure)
    for (LockedTable* m : changed) remove_unit_journal(m->db.get(), m->path, journal.id);
  if (failure && !journalled) {
    for (auto& t : s.tables)
      if (t && t->unit_member >= 0) t->pending.clear();
  }
  // A table that could not commit after its journal was written receives the
  // unit from the journal when it is next used (settle_unit_journal).
  end_unit();
  return failure;
}

bool unit_active() { return engine_state().unit != nullptr; }

}  // namespace

void file_unit_ops(EngineBackend& b) {
  b.begin_unit = begin_unit;
  b.commit_unit = commit_unit;
  b.abandon_unit = abandon_unit;
  b.unit_active = unit_active;
}
