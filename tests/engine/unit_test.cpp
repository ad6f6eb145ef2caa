// Units of work: changes of several tables stored together or not at all,
// whatever ends the program in between; two programs serialise their units;
// replacing or deleting a table another program holds open is refused.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "platform/engine/file/file_table.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/other_program.h"
#include "tests/support/table_integrity.h"

namespace {

class UnitTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    make_table("NOTES", true);
    make_table("STOCK", true);
    make_table("LOG", false);
    TableHandle t;
    RecordHandle r;
    open("STOCK", &t, &r);
    ASSERT_EQ(append_code(t, r, "G1", 0), 0);
    table_close(t);
  }

  // One movement: a note, the stock count raised by one, a log line.
  short move(const std::string& note) {
    const std::string names[3] = {name("NOTES"), name("STOCK"), name("LOG")};
    const char* list[3] = {names[0].c_str(), names[1].c_str(), names[2].c_str()};
    short rc = engine_begin_unit(list, 3);
    if (rc) return rc;
    rc = move_inside(note);
    if (rc) {
      engine_abandon_unit();
      return rc;
    }
    return engine_commit_unit();
  }
  short move_inside(const std::string& note) {
    TableHandle n, s, l;
    RecordHandle nr, sr, lr;
    short rc = table_open(name("NOTES").c_str(), &n, 0, 0);
    if (!rc) rc = recbuf_open(n, &nr);
    if (!rc) rc = append_code(n, nr, note.c_str());
    if (!rc) rc = table_close(n);
    if (!rc) rc = table_open(name("STOCK").c_str(), &s, 0, 0);
    if (!rc) rc = recbuf_open(s, &sr);
    if (!rc) rc = put_alpha(sr, 1, "G1");
    if (!rc) rc = search_field(s, sr, 1, 0);
    if (!rc) rc = record_get(s, sr);
    short count = 0;
    if (!rc) rc = get_short(sr, 3, &count);
    if (!rc) rc = put_short(sr, 3, static_cast<short>(count + 1));
    if (!rc) rc = record_update(s, sr);
    if (!rc) rc = table_close(s);
    if (!rc) rc = table_open(name("LOG").c_str(), &l, 0, 0);
    if (!rc) rc = recbuf_open(l, &lr);
    if (!rc) rc = append_code(l, lr, note.c_str());
    if (!rc) rc = table_close(l);
    return rc;
  }

  // Notes, stock count and log lines as they stand (after any journal is settled).
  struct Ledger {
    std::vector<std::string> notes, log;
    short count = -1;
  };
  Ledger ledger() {
    Ledger out;
    TableHandle t;
    RecordHandle r;
    if (table_open(name("NOTES").c_str(), &t, 0, 0) == 0 && recbuf_open(t, &r) == 0) {
      out.notes = codes(t, r);
      table_close(t);
    }
    if (table_open(name("LOG").c_str(), &t, 0, 0) == 0 && recbuf_open(t, &r) == 0) {
      out.log = codes(t, r);
      table_close(t);
    }
    if (table_open(name("STOCK").c_str(), &t, 0, 0) == 0 && recbuf_open(t, &r) == 0) {
      if (record_first(t) == 0 && record_get(t, r) == 0) get_short(r, 3, &out.count);
      table_close(t);
    }
    return out;
  }
  void expect_whole(const Ledger& l, size_t notes) {
    EXPECT_EQ(l.notes.size(), notes);
    EXPECT_EQ(l.log.size(), notes);
    EXPECT_EQ(l.count, static_cast<short>(notes));
  }
};

TEST_P(UnitTest, CommitStoresEveryTableAndAbandonNone) {
  ASSERT_EQ(move("N1"), 0);
  expect_whole(ledger(), 1);
  const std::string names[2] = {name("NOTES"), name("STOCK")};
  const char* list[2] = {names[0].c_str(), names[1].c_str()};
  ASSERT_EQ(engine_begin_unit(list, 2), 0);
  ASSERT_EQ(move_inside("N2"), 0);  // LOG is outside this unit: its line stays
  ASSERT_EQ(engine_abandon_unit(), 0);
  Ledger l = ledger();
  EXPECT_EQ(l.notes, std::vector<std::string>{"N1"});
  EXPECT_EQ(l.count, 1);
  EXPECT_EQ(l.log, (std::vector<std::string>{"N1", "N2"}));
  EXPECT_FALSE(file_exists(name("NOTES") + ".DB-unit"));
}

TEST_P(UnitTest, TableOpenBeforeTheUnitWorksInsideIt) {
  TableHandle n;
  RecordHandle nr;
  open("NOTES", &n, &nr);
  ASSERT_EQ(append_code(n, nr, "A0"), 0);
  const std::string names[2] = {name("NOTES"), name("STOCK")};
  const char* list[2] = {names[0].c_str(), names[1].c_str()};
  for (short abandon : {1, 0}) {
    ASSERT_EQ(engine_begin_unit(list, 2), 0);
    ASSERT_EQ(append_code(n, nr, abandon ? "B1" : "C1"), 0);
    EXPECT_EQ(current_code(n, nr), abandon ? "B1" : "C1");
    ASSERT_EQ(abandon ? engine_abandon_unit() : engine_commit_unit(), 0);
  }
  // The handle goes on outside the unit, with the committed record and without the abandoned one.
  EXPECT_EQ(codes(n, nr), (std::vector<std::string>{"A0", "C1"}));
  ASSERT_EQ(append_code(n, nr, "D1"), 0);
  table_close(n);
  EXPECT_EQ(ledger().notes, (std::vector<std::string>{"A0", "C1", "D1"}));
}

TEST_P(UnitTest, OneUnitAtATimeAndItsTablesAreNotReplaced) {
  const std::string names[1] = {name("NOTES")};
  const char* list[1] = {names[0].c_str()};
  ASSERT_EQ(engine_begin_unit(list, 1), 0);
  EXPECT_EQ(engine_begin_unit(list, 1), kEngineInvalidArgument);
  EXPECT_EQ(table_empty(name("NOTES").c_str()), kEngineTableOpen);
  EXPECT_EQ(table_copy(name("STOCK").c_str(), name("NOTES").c_str()), kEngineTableOpen);
  ASSERT_EQ(engine_abandon_unit(), 0);
  EXPECT_EQ(engine_commit_unit(), kEngineInvalidArgument);
  const char* missing[1] = {nullptr};
  std::string absent = name("ABSENT");
  missing[0] = absent.c_str();
  EXPECT_EQ(engine_begin_unit(missing, 1), kEngineTableNotFound);
}

// A unit over a protected table begins only with its password.
TEST_P(UnitTest, ProtectedTableJoinsAUnitOnlyWithItsPassword) {
  ASSERT_EQ(table_protect(name("LOG").c_str(), "log-word"), 0);
  EXPECT_EQ(move("N1"), kEngineNoAccess);
  ASSERT_EQ(password_add("log-word"), 0);
  EXPECT_EQ(move("N1"), 0);
  expect_whole(ledger(), 1);
}

// The commit ended at each of its steps: every table as before, or every table as after.
TEST_P(UnitTest, EndAtEveryStepOfTheCommitLeavesTheUnitWholeOrAbsent) {
  if (server()) GTEST_SKIP() << "the steps of a commit of table files; on the server a unit is one transaction";
  ASSERT_EQ(move("N1"), 0);
  for (int step = 1; step <= 4; ++step) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      engine_exit();
      engine_init();
      unit_crash_after(step);
      move("S" + std::to_string(step));
      _exit(3);  // not reached: the commit ends the program
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "step " << step;
    for (const char* t : {"NOTES", "STOCK", "LOG"}) EXPECT_EQ(integrity(name(t) + ".DB"), "ok");
    // Once every journal is written, the unit is done.
    SCOPED_TRACE("step " + std::to_string(step));
    expect_whole(ledger(), step == 1 ? 1 : static_cast<size_t>(step));
    EXPECT_FALSE(file_exists(name("NOTES") + ".DB-unit"));
    EXPECT_FALSE(file_exists(name("LOG") + ".DB-unit"));
  }
}

// A writer killed at random moments: the tables always agree, every unit
// reported committed is there, and the tables pass the integrity check.
TEST_P(UnitTest, KilledWriterLeavesAgreeingTables) {
  std::mt19937 random(1234);
  size_t before = 0;
  for (int round = 0; round < 40; ++round) {
    int pipe_fd[2];
    ASSERT_EQ(pipe(pipe_fd), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipe_fd[0]);
      engine_exit();
      engine_init();
      for (int n = 0;; ++n) {
        char note[16];
        std::snprintf(note, sizeof note, "R%02dN%04d", round, n);
        if (move(note) != 0) _exit(2);
        char ok = 1;
        if (write(pipe_fd[1], &ok, 1) != 1) _exit(2);
      }
    }
    close(pipe_fd[1]);
    usleep(static_cast<useconds_t>(random() % 30000));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    char buf[4096];
    ssize_t n;
    size_t reported = 0;
    while ((n = read(pipe_fd[0], buf, sizeof buf)) > 0) reported += static_cast<size_t>(n);
    close(pipe_fd[0]);
    for (const char* t : {"NOTES", "STOCK", "LOG"})
      if (!server()) {
        ASSERT_EQ(integrity(name(t) + ".DB"), "ok");
      }
    Ledger l = ledger();
    ASSERT_EQ(l.notes.size(), l.log.size()) << "round " << round;
    ASSERT_EQ(l.count, static_cast<short>(l.notes.size())) << "round " << round;
    // A unit killed after its journal was written is there although it was not reported.
    ASSERT_GE(l.notes.size(), before + reported) << "round " << round;
    ASSERT_LE(l.notes.size(), before + reported + 1) << "round " << round;
    before = l.notes.size();
  }
}

// Two programs moving the same stock at once: no movement is lost. Each waits
// far longer than any unit of the other can take, even on a loaded machine:
// what counts here is that every movement is stored, not how soon.
TEST_P(UnitTest, TwoProgramsSerialiseTheirUnits) {
  constexpr int kEach = 60;
  constexpr int kPatientMs = 120000;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    engine_exit();
    engine_init();
    engine_set_busy_timeout(kPatientMs);
    for (int n = 0; n < kEach; ++n) {
      const short rc = move("C" + std::to_string(1000 + n));
      if (rc != 0) _exit(rc > 0 && rc < 256 ? rc : 255);  // the code tells why
    }
    _exit(0);
  }
  engine_set_busy_timeout(kPatientMs);
  int failures = 0;
  short first_failure = 0;
  for (int n = 0; n < kEach; ++n) {
    const short rc = move("P" + std::to_string(1000 + n));
    failures += rc != 0;
    if (rc != 0 && first_failure == 0) first_failure = rc;
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(failures, 0) << "first failing code " << first_failure;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other program's status " << status;
  expect_whole(ledger(), 2 * kEach);
}

TEST_P(UnitTest, SecondProgramGetsTheBusyCodeWhileAUnitHoldsTheTables) {
  const std::string stock = name("STOCK");
  OtherProgram other;
  ASSERT_TRUE(other.start(
      [&] {
        const char* list[1] = {stock.c_str()};
        return engine_begin_unit(list, 1) == 0;
      },
      [] { engine_abandon_unit(); }));
  engine_set_busy_timeout(200);
  EXPECT_EQ(move("N1"), kEngineTableBusy);
  ASSERT_TRUE(other.release());
  expect_whole(ledger(), 0);  // the busy unit stored nothing, not even its note
  EXPECT_EQ(move("N1"), 0);
}

// Replacing, deleting or emptying a table that another program holds open.
TEST_P(UnitTest, TableOpenInAnotherProgramIsNotReplaced) {
  const std::string notes = name("NOTES");
  TableHandle held;
  OtherProgram other;
  ASSERT_TRUE(other.start([&] { return table_open(notes.c_str(), &held, 0, 0) == 0; }));
  EXPECT_EQ(table_copy(name("STOCK").c_str(), name("NOTES").c_str()), kEngineFileBusy);
  EXPECT_EQ(table_delete(name("NOTES").c_str()), kEngineFileBusy);
  const char* names[] = {"Code"};
  const char* types[] = {"A8"};
  EXPECT_EQ(table_create(name("NOTES").c_str(), 1, names, types), kEngineFileBusy);
  ASSERT_TRUE(other.release());
  // Once it has gone, the copy replaces the table in place.
  EXPECT_EQ(table_copy(name("STOCK").c_str(), name("NOTES").c_str()), 0);
  EXPECT_EQ(ledger().notes, std::vector<std::string>{"G1"});
}

TEST_P(UnitTest, TablesAreForTheirOwnerOnly) {
  if (server()) GTEST_SKIP() << "about the modes of table files";
  ASSERT_EQ(move("N1"), 0);
  for (const char* suffix : {".DB", ".DB-wal"}) {
    struct stat st;
    std::string path = name("NOTES") + suffix;
    if (::stat(path.c_str(), &st) != 0) continue;  // the log may have been checkpointed away
    EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
  }
  ASSERT_EQ(table_copy(name("NOTES").c_str(), name("COPY").c_str()), 0);
  struct stat st;
  ASSERT_EQ(::stat((name("COPY") + ".DB").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_P(UnitTest, WriteProtectedTableGivesTheWriteProtectCode) {
  if (server()) GTEST_SKIP() << "about table files on a read-only medium";
  if (geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
  ASSERT_EQ(::chmod((name("NOTES") + ".DB").c_str(), 0400), 0);
  TableHandle t;
  EXPECT_EQ(table_open(name("NOTES").c_str(), &t, 0, 0), kEngineWriteProtected);
}

// The server drops the desk's connections in the middle of a unit (as when
// it restarts): the unit's calls give the hardware code, its commit too, and
// nothing of it is stored; the desk goes on once the server is back.
TEST_P(UnitTest, LostConnectionInTheMiddleOfAUnitStoresNothing) {
  if (!server()) GTEST_SKIP() << "about the server's connections; a killed program on table files is above";
  ASSERT_EQ(move("N1"), 0);
  const std::string names[3] = {name("NOTES"), name("STOCK"), name("LOG")};
  const char* list[3] = {names[0].c_str(), names[1].c_str(), names[2].c_str()};
  ASSERT_EQ(engine_begin_unit(list, 3), 0);
  TableHandle n;
  RecordHandle nr;
  ASSERT_EQ(table_open(name("NOTES").c_str(), &n, 0, 0), 0);
  ASSERT_EQ(recbuf_open(n, &nr), 0);
  ASSERT_EQ(append_code(n, nr, "N2"), 0);
  EXPECT_EQ(database_->query("SELECT count(pg_terminate_backend(pid)) > 0 FROM pg_stat_activity WHERE datname = "
                             "current_database() AND pid <> pg_backend_pid()"),
            "t");
  usleep(100000);  // the server ends the sessions
  EXPECT_EQ(append_code(n, nr, "N3"), kEngineHardwareError);
  EXPECT_EQ(append_code(n, nr, "N4"), kEngineHardwareError);  // nothing of the unit runs on its own afterwards
  ASSERT_EQ(table_close(n), 0);
  EXPECT_EQ(engine_commit_unit(), kEngineHardwareError);
  expect_whole(ledger(), 1);
  EXPECT_EQ(ledger().notes, std::vector<std::string>{"N1"});
  EXPECT_EQ(move("N5"), 0);
  expect_whole(ledger(), 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, UnitTest, STOREDOC_BACKENDS);

}  // namespace
