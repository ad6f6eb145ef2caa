// Crashes and a second program: a writer killed at random moments leaves every
// table intact with every reported append present; a second program waiting
// for a lock gets the busy code and breaks nothing.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <set>

#include "platform/engine/file/file_table.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/fixture.h"
#include "tests/support/table_integrity.h"

namespace {

// The child: appends numbered notes to both tables, reporting each success.
[[noreturn]] void append_notes(const std::string& keyed, const std::string& unkeyed, int first, int write_fd) {
  engine_exit();
  engine_init();
  TableHandle tables[2];
  RecordHandle records[2];
  const std::string* names[2] = {&keyed, &unkeyed};
  for (int i = 0; i < 2; ++i)
    if (table_open(names[i]->c_str(), &tables[i], 0, 0) != 0 || recbuf_open(tables[i], &records[i]) != 0) _exit(2);
  for (int n = first;; ++n) {
    char code[16];
    std::snprintf(code, sizeof code, "N%07d", n);
    for (int i = 0; i < 2; ++i) {
      recbuf_empty(records[i]);
      put_alpha(records[i], 1, code);
      put_short(records[i], 3, static_cast<short>(n % 1000));
      put_double(records[i], 2, n * 0.5);
      if (record_append(tables[i], records[i]) != 0) _exit(3);
    }
    // Now and then an update too, so that kills also cut rewrites of a record.
    if (n % 7 == 0 && record_goto(tables[0], 1) == 0 && record_get(tables[0], records[0]) == 0)
      record_update(tables[0], records[0]);
    if (write(write_fd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(4);
  }
}

}  // namespace

TEST_P(EngineTest, KilledWriterLeavesTablesIntactWithEveryReportedAppend) {
  make_table("CRASHK", true);
  make_table("CRASHU", false);
  std::mt19937 random(12345);
  std::set<int> reported;
  int next = 1;
  for (int round = 0; round < 25; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      alarm(20);
      append_notes(name("CRASHK"), name("CRASHU"), next, fds[1]);
    }
    close(fds[1]);
    // A program on the server logs in first, which takes a few milliseconds more.
    usleep(std::uniform_int_distribution<int>(server() ? 10000 : 1000, server() ? 60000 : 25000)(random));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself, status " << status;
    int n;
    while (read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) {
      reported.insert(n);
      next = n + 1;
    }
    close(fds[0]);
    next += 1;  // an append may have been committed without its report

    for (const char* table : {"CRASHK", "CRASHU"}) {
      if (!server()) {
        ASSERT_EQ(integrity(name(table) + ".DB"), "ok") << table << " round " << round;
      }
      TableHandle t;
      RecordHandle r;
      open(table, &t, &r);
      std::set<int> present;
      for (short rc = record_first(t); rc == 0; rc = record_next(t)) {
        char code[16];
        ASSERT_EQ(record_get(t, r), 0);
        ASSERT_EQ(get_alpha(r, 1, sizeof code, code), 0);
        present.insert(std::atoi(code + 1));
      }
      for (int k : reported) ASSERT_TRUE(present.count(k)) << table << " lost note " << k << " in round " << round;
      ASSERT_EQ(table_close(t), 0);
    }
  }
  EXPECT_GT(reported.size(), 25u);
}

TEST_P(EngineTest, SecondProgramGetsBusyWhileTheFirstWrites) {
  make_table("BUSY", true);
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The first program: holds the write lock in a bulk transaction.
    close(ready[0]);
    close(done[1]);
    alarm(20);  // never outlives a test that went wrong
    engine_exit();
    engine_init();
    TableHandle t;
    RecordHandle r;
    char c = 0;
    if (table_open(name("BUSY").c_str(), &t, 0, 0) || recbuf_open(t, &r) || engine_begin_bulk(t)) _exit(2);
    if (append_code(t, r, "FIRST")) _exit(3);
    if (write(ready[1], "x", 1) != 1) _exit(4);
    if (read(done[0], &c, 1) != 1) _exit(5);
    _exit(engine_end_bulk(t) == 0 ? 0 : 6);
  }
  close(ready[1]);
  close(done[0]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(engine_set_busy_timeout(200), 0);
  TableHandle t;
  RecordHandle r;
  open("BUSY", &t, &r);
  double start = seconds_now();
  EXPECT_EQ(append_code(t, r, "SECOND"), kEngineTableBusy);
  double waited = seconds_now() - start;
  EXPECT_GE(waited, 0.15);  // it waited for the lock first
  EXPECT_EQ(table_empty(name("BUSY").c_str()), kEngineTableOpen);
  ASSERT_EQ(table_close(t), 0);
  EXPECT_EQ(table_empty(name("BUSY").c_str()), kEngineFileBusy);
  EXPECT_EQ(table_delete(name("BUSY").c_str()), kEngineFileBusy);
  // Reading goes on while the other program writes; its change is not seen yet.
  open("BUSY", &t, &r);
  RecordNumber n = -1;
  ASSERT_EQ(table_record_count(t, &n), 0);
  EXPECT_EQ(n, 0);

  ASSERT_EQ(write(done[1], "x", 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_EQ(append_code(t, r, "SECOND"), 0);
  EXPECT_EQ(codes(t, r), (std::vector<std::string>{"FIRST", "SECOND"}));
  ASSERT_EQ(table_close(t), 0);
  if (!server()) {
    EXPECT_EQ(integrity(name("BUSY") + ".DB"), "ok");
  }
}

TEST_P(EngineTest, BulkWorkIsKeptOnlyWhenEnded) {
  TableHandle t;
  RecordHandle r;
  ASSERT_NO_FATAL_FAILURE(make_open("BULK", false, &t, &r));
  ASSERT_EQ(engine_begin_bulk(t), 0);
  EXPECT_EQ(engine_begin_bulk(t), kEngineInvalidArgument);
  for (const char* c : {"A", "B"}) ASSERT_EQ(append_code(t, r, c), 0);
  ASSERT_EQ(table_close(t), 0);  // not ended: discarded
  open("BULK", &t, &r);
  RecordNumber n = -1;
  ASSERT_EQ(table_record_count(t, &n), 0);
  EXPECT_EQ(n, 0);
  ASSERT_EQ(engine_begin_bulk(t), 0);
  for (const char* c : {"A", "B"}) ASSERT_EQ(append_code(t, r, c), 0);
  ASSERT_EQ(engine_end_bulk(t), 0);
  EXPECT_EQ(engine_end_bulk(t), kEngineInvalidArgument);
  ASSERT_EQ(table_close(t), 0);
  open("BULK", &t, &r);
  EXPECT_EQ(codes(t, r), (std::vector<std::string>{"A", "B"}));
}

TEST_P(EngineTest, BulkAppendsWithoutAKeyAreSeenByEveryCallBeforeTheCommit) {
  // Appends of bulk work may be written in batches; whatever is asked of the
  // table between them sees every one, in order.
  TableHandle t;
  RecordHandle r, probe;
  ASSERT_NO_FATAL_FAILURE(make_open("BULKSEQ", false, &t, &r));
  ASSERT_EQ(recbuf_open(t, &probe), 0);
  ASSERT_EQ(append_code(t, r, "OLD"), 0);
  ASSERT_EQ(engine_begin_bulk(t), 0);
  std::vector<std::string> expected{"OLD"};
  auto append_to = [&](size_t count) {
    while (expected.size() < count) {
      const std::string code = "C" + std::to_string(expected.size());
      ASSERT_EQ(append_code(t, r, code.c_str()), 0);
      expected.push_back(code);
    }
  };
  for (size_t count : {4u, 9u, 17u, 30u}) {
    SCOPED_TRACE(count);
    append_to(count);
    EXPECT_EQ(current_code(t, r), expected.back());
    RecordNumber n = 0;
    ASSERT_EQ(table_record_count(t, &n), 0);
    EXPECT_EQ(n, static_cast<RecordNumber>(count));
    append_to(count + 1);
    ASSERT_EQ(record_number(t, &n), 0);
    EXPECT_EQ(n, static_cast<RecordNumber>(count + 1));
    append_to(count + 2);
    ASSERT_EQ(put_alpha(probe, 1, expected[count].c_str()), 0);
    ASSERT_EQ(search_field(t, probe, 1, 0), 0);
    ASSERT_EQ(record_number(t, &n), 0);
    EXPECT_EQ(n, static_cast<RecordNumber>(count + 1));
    append_to(count + 3);
    EXPECT_EQ(codes(t, r), expected);
  }
  // The last record deleted and another appended in its place.
  ASSERT_EQ(record_goto(t, static_cast<RecordNumber>(expected.size())), 0);
  ASSERT_EQ(record_delete(t), 0);
  expected.pop_back();
  ASSERT_EQ(append_code(t, r, "LAST"), 0);
  expected.push_back("LAST");
  ASSERT_EQ(engine_end_bulk(t), 0);
  EXPECT_EQ(current_code(t, r), "LAST");
  EXPECT_EQ(codes(t, r), expected);
  ASSERT_EQ(table_close(t), 0);
  open("BULKSEQ", &t, &r);
  EXPECT_EQ(codes(t, r), expected);
}

TEST_P(EngineTest, BulkAppendsKeepKeyOrderAndTheCurrentRecord) {
  TableHandle t;
  RecordHandle r;
  ASSERT_NO_FATAL_FAILURE(make_open("BULKKEY", true, &t, &r));
  ASSERT_EQ(engine_begin_bulk(t), 0);
  // Many keys in scrambled order, then a few with the cursor looked at after each.
  std::vector<std::string> expected;
  for (int i = 0; i < 700; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "K%04d", (i * 337) % 700);
    ASSERT_EQ(append_code(t, r, code), 0);
    expected.push_back(code);
  }
  EXPECT_EQ(current_code(t, r), "K0363");  // the last appended, (699 * 337) % 700
  RecordNumber n = 0;
  ASSERT_EQ(record_number(t, &n), 0);
  EXPECT_EQ(n, 364);
  for (const char* code : {"K0100A", "A", "Z"}) {
    ASSERT_EQ(append_code(t, r, code), 0);
    expected.push_back(code);
    EXPECT_EQ(current_code(t, r), code);
  }
  ASSERT_EQ(record_number(t, &n), 0);
  EXPECT_EQ(n, 703);
  EXPECT_EQ(append_code(t, r, "K0005"), kEngineKeyViolation);
  ASSERT_EQ(recbuf_empty(r), 0);
  ASSERT_EQ(record_append(t, r), 0);  // a blank key, first in order
  expected.push_back("");
  EXPECT_EQ(record_append(t, r), kEngineKeyViolation);
  ASSERT_EQ(append_code(t, r, "K0700"), 0);
  expected.push_back("K0700");
  ASSERT_EQ(engine_end_bulk(t), 0);
  EXPECT_EQ(current_code(t, r), "K0700");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(codes(t, r), expected);
  ASSERT_EQ(table_close(t), 0);
  open("BULKKEY", &t, &r);
  EXPECT_EQ(codes(t, r), expected);
}

TEST_F(FileEngineTest, BulkWorkCutShortByAFullDiskIsNotKeptInPart) {
  TableHandle t;
  RecordHandle r;
  ASSERT_NO_FATAL_FAILURE(make_open("FULL", false, &t, &r));
  ASSERT_EQ(append_code(t, r, "BEFORE"), 0);
  ASSERT_EQ(engine_begin_bulk(t), 0);
  // The disk fills up part-way: SQLite rolls the whole transaction back.
  sqlite3* db = file_table_of(t)->db.get();
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA max_page_count = 8", nullptr, nullptr, nullptr), SQLITE_OK);
  short rc = 0;
  for (int i = 0; rc == 0 && i < 100000; ++i) rc = append_code(t, r, "FILL");
  EXPECT_EQ(rc, kEngineDiskFull);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA max_page_count = 1000000", nullptr, nullptr, nullptr), SQLITE_OK);
  // The space is back, but the bulk work is gone: nothing more of it is written on its own.
  EXPECT_EQ(append_code(t, r, "LATE"), kEngineDiskFull);
  EXPECT_EQ(engine_end_bulk(t), kEngineDiskFull);
  EXPECT_EQ(codes(t, r), std::vector<std::string>{"BEFORE"});
  ASSERT_EQ(table_close(t), 0);
  open("FULL", &t, &r);
  EXPECT_EQ(codes(t, r), std::vector<std::string>{"BEFORE"});
  ASSERT_EQ(append_code(t, r, "AFTER"), 0);  // the table goes on as before
}
