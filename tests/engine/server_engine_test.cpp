// What the engine does on the server beyond the cases both backends share:
// another desk's change seen at the next call, copies across the backends,
// names on the two backends never the same table.
#include <unistd.h>

#include "platform/dos/dos.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/other_program.h"

namespace {

class ServerEngineTest : public EngineBase {
 protected:
  void SetUp() override { start(Backend::kServer); }
  static short put_count(TableHandle t, RecordHandle r, const char* code, short count) {
    short rc = recbuf_empty(r);
    if (!rc) rc = put_alpha(r, 1, code);
    if (!rc) rc = search_field(t, r, 1, 0);
    if (!rc) rc = record_get(t, r);
    if (!rc) rc = put_short(r, 3, count);
    if (!rc) rc = record_update(t, r);
    return rc;
  }
  static short count_of(RecordHandle r) {
    short n = -1;
    get_short(r, 3, &n);
    return n;
  }
};

// The other desk's commit sends a notice; our next call takes it in (without
// asking the server) and reads the table again: rows read ahead and the
// record numbers follow the other desk's change.
TEST_F(ServerEngineTest, AnotherDesksChangeIsSeenAtTheNextCall) {
  TableHandle t;
  RecordHandle r;
  ASSERT_NO_FATAL_FAILURE(make_filled("SHARED", true, {"A", "B", "C", "D"}, &t, &r));
  ASSERT_EQ(record_first(t), 0);
  ASSERT_EQ(record_get(t, r), 0);  // A, with the records behind it read ahead
  RecordNumber n = 0;
  ASSERT_EQ(record_number(t, &n), 0);
  EXPECT_EQ(n, 1);
  const std::string shared = name("SHARED");
  OtherProgram other;
  ASSERT_TRUE(other.start([&] {
    TableHandle o;
    RecordHandle orec;
    return table_open(shared.c_str(), &o, 0, 0) == 0 && recbuf_open(o, &orec) == 0 &&
           put_count(o, orec, "C", 42) == 0 && append_code(o, orec, "0") == 0 && table_close(o) == 0;
  }));
  usleep(50000);  // the server hands the notice on to our session
  ASSERT_EQ(record_number(t, &n), 0);
  EXPECT_EQ(n, 2);  // "0" came before A
  EXPECT_EQ(current_code(t, r), "A");
  RecordNumber count = 0;
  ASSERT_EQ(table_record_count(t, &count), 0);
  EXPECT_EQ(count, 5);
  ASSERT_EQ(record_next(t), 0);
  ASSERT_EQ(record_next(t), 0);
  ASSERT_EQ(record_get(t, r), 0);
  EXPECT_EQ(count_of(r), 42);
  ASSERT_TRUE(other.release());

  // The other desk deletes our current record: we stand before the one that
  // followed it, as after a delete of our own.
  ASSERT_TRUE(other.start([&] {
    TableHandle o;
    RecordHandle orec;
    return table_open(shared.c_str(), &o, 0, 0) == 0 && recbuf_open(o, &orec) == 0 && put_alpha(orec, 1, "C") == 0 &&
           search_field(o, orec, 1, 0) == 0 && record_delete(o) == 0 && table_close(o) == 0;
  }));
  usleep(50000);
  EXPECT_EQ(current_code(t, r), "D");
  ASSERT_EQ(record_next(t), 0);
  EXPECT_EQ(current_code(t, r), "D");
  EXPECT_EQ(record_next(t), kEngineEndOfTable);
  ASSERT_TRUE(other.release());
  EXPECT_EQ(codes(t, r), (std::vector<std::string>{"0", "A", "B", "D"}));
}

TEST_F(ServerEngineTest, AnotherDesksUnitIsSeenOnceItCommits) {
  TableHandle t, mine;
  RecordHandle r, mine_r;
  ASSERT_NO_FATAL_FAILURE(make_filled("SHARED", true, {"A", "B"}, &t, &r));
  ASSERT_NO_FATAL_FAILURE(make_filled("MINE", false, {"X"}, &mine, &mine_r));
  // What we hold without asking the server again: B read ahead, the count.
  ASSERT_EQ(record_first(t), 0);
  ASSERT_EQ(record_get(t, r), 0);
  RecordNumber count = 0;
  ASSERT_EQ(table_record_count(t, &count), 0);
  ASSERT_EQ(count, 2);
  const std::string shared = name("SHARED"), own = name("MINE");
  auto other_unit = [&](bool commit) {
    OtherProgram other;
    bool ok = other.start([&] {
      TableHandle o;
      RecordHandle orec;
      const char* names[1] = {shared.c_str()};
      if (table_open(shared.c_str(), &o, 0, 0) != 0 || recbuf_open(o, &orec) != 0) return false;
      if (engine_begin_unit(names, 1) != 0 || put_count(o, orec, "B", 7) != 0 || append_code(o, orec, "C") != 0)
        return false;
      return (commit ? engine_commit_unit() : engine_abandon_unit()) == 0 && table_close(o) == 0;
    });
    return ok && other.release();
  };
  // An abandoned unit changes nothing; a committed one is seen.
  ASSERT_TRUE(other_unit(false));
  ASSERT_TRUE(other_unit(true));
  usleep(50000);  // the server hands the notice on to our session
  ASSERT_EQ(table_record_count(t, &count), 0);
  EXPECT_EQ(count, 3);
  ASSERT_EQ(record_next(t), 0);
  EXPECT_EQ(current_code(t, r), "B");
  EXPECT_EQ(count_of(r), 7);

  // A change made while a unit of ours is under way on another table is
  // seen at the latest once our unit has ended.
  const char* names[1] = {own.c_str()};
  ASSERT_EQ(engine_begin_unit(names, 1), 0);
  ASSERT_EQ(append_code(mine, mine_r, "Y"), 0);
  OtherProgram other;
  ASSERT_TRUE(other.start([&] {
    TableHandle o;
    RecordHandle orec;
    return table_open(shared.c_str(), &o, 0, 0) == 0 && recbuf_open(o, &orec) == 0 && append_code(o, orec, "D") == 0 &&
           table_close(o) == 0;
  }));
  ASSERT_TRUE(other.release());
  ASSERT_EQ(engine_commit_unit(), 0);
  usleep(50000);
  ASSERT_EQ(table_record_count(t, &count), 0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(codes(t, r), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(codes(mine, mine_r), (std::vector<std::string>{"X", "Y"}));
}

// A forked program (another desk started from this one) has its own
// sessions: what it ends on its way leaves this program's bulk work and unit
// alone.
TEST_F(ServerEngineTest, ForkedProgramLeavesTheParentsWorkAlone) {
  TableHandle t;
  RecordHandle r;
  ASSERT_NO_FATAL_FAILURE(make_filled("BULK", false, {"A"}, &t, &r));
  make_table("UNIT", false);
  ASSERT_EQ(engine_begin_bulk(t), 0);
  ASSERT_EQ(append_code(t, r, "B"), 0);
  const std::string bulk = name("BULK"), unit = name("UNIT");
  const char* list[1] = {unit.c_str()};
  ASSERT_EQ(engine_begin_unit(list, 1), 0);
  TableHandle u;
  RecordHandle ur;
  ASSERT_EQ(table_open(unit.c_str(), &u, 0, 0), 0);
  ASSERT_EQ(recbuf_open(u, &ur), 0);
  ASSERT_EQ(append_code(u, ur, "U"), 0);
  OtherProgram other;
  RecordNumber seen = -1;
  ASSERT_TRUE(other.start([&] {
    // The other desk sees neither piece of work before it is committed.
    TableHandle o;
    return table_open(bulk.c_str(), &o, 0, 0) == 0 && table_record_count(o, &seen) == 0 && seen == 1 &&
           table_close(o) == 0;
  }));
  ASSERT_TRUE(other.release());
  ASSERT_EQ(append_code(t, r, "C"), 0);
  ASSERT_EQ(engine_end_bulk(t), 0);
  ASSERT_EQ(table_close(u), 0);
  ASSERT_EQ(engine_commit_unit(), 0);
  EXPECT_EQ(codes(t, r), (std::vector<std::string>{"A", "B", "C"}));
  ASSERT_EQ(table_open(unit.c_str(), &u, 0, 0), 0);
  ASSERT_EQ(recbuf_open(u, &ur), 0);
  EXPECT_EQ(codes(u, ur), std::vector<std::string>{"U"});
}

// Closing lets the table go at once (its answer is taken later): another
// desk may delete it then, while a table still open here is refused to it.
TEST_F(ServerEngineTest, ATableClosedHereMayBeDeletedElsewhere) {
  TableHandle t, kept;
  RecordHandle r, kr;
  ASSERT_NO_FATAL_FAILURE(make_filled("GONE", false, {"A"}, &t, &r));
  ASSERT_NO_FATAL_FAILURE(make_filled("KEPT", false, {"A"}, &kept, &kr));
  ASSERT_EQ(table_close(t), 0);
  const std::string gone = name("GONE"), still = name("KEPT");
  OtherProgram other;
  ASSERT_TRUE(
      other.start([&] { return table_delete(still.c_str()) == kEngineFileBusy && table_delete(gone.c_str()) == 0; }));
  ASSERT_TRUE(other.release());
  short exists = 1;
  ASSERT_EQ(table_exists(gone.c_str(), &exists), 0);
  EXPECT_EQ(exists, 0);
  EXPECT_EQ(codes(kept, kr), std::vector<std::string>{"A"});
}

// Copies between the backends keep the records, their order and the
// protection; a backup to a floppy stays a file.
TEST_F(ServerEngineTest, CopiesAcrossTheBackends) {
  std::string floppy = dir_ + "-floppy";
  std::filesystem::create_directories(floppy);
  dos_map_drive('A', (floppy + "/").c_str());
  TableHandle t;
  RecordHandle r;
  ASSERT_NO_FATAL_FAILURE(make_filled("GOODS", true, {"M", "B", "Z"}, &t, &r));
  ASSERT_EQ(recbuf_empty(r), 0);
  ASSERT_EQ(record_append(t, r), 0);  // the blank key, first
  ASSERT_EQ(table_close(t), 0);
  ASSERT_EQ(table_protect(name("GOODS").c_str(), "pw-goods"), 0);
  EXPECT_EQ(table_copy(name("GOODS").c_str(), "A:\\OUT9703"), kEngineNoAccess);
  ASSERT_EQ(password_add("pw-goods"), 0);
  // Server to file (the backup), file back to the server, server to server.
  ASSERT_EQ(table_copy(name("GOODS").c_str(), "A:\\OUT9703"), 0);
  EXPECT_TRUE(std::filesystem::exists(floppy + "/OUT9703.DB"));
  ASSERT_EQ(table_copy("A:\\OUT9703", name("BACK").c_str()), 0);
  ASSERT_EQ(table_copy(name("BACK").c_str(), name("AGAIN").c_str()), 0);
  const std::vector<std::string> order = {"", "B", "M", "Z"};
  for (const char* copy : {"A:\\OUT9703", "BACK", "AGAIN"}) {
    SCOPED_TRACE(copy);
    std::string n = copy[0] == 'A' && copy[1] == ':' ? std::string(copy) : name(copy);
    ASSERT_EQ(table_open(n.c_str(), &t, 0, 0), 0);
    ASSERT_EQ(recbuf_open(t, &r), 0);
    EXPECT_EQ(codes(t, r), order);
    ASSERT_EQ(table_close(t), 0);
  }
  // Still protected: a restarted engine without the password is refused.
  ASSERT_EQ(engine_exit(), 0);
  ASSERT_EQ(engine_init(), 0);
  for (const char* copy : {"A:\\OUT9703", "BACK", "AGAIN"}) {
    std::string n = copy[0] == 'A' && copy[1] == ':' ? std::string(copy) : name(copy);
    EXPECT_EQ(table_open(n.c_str(), &t, 0, 0), kEngineNoAccess) << copy;
  }
  // Nor is a protected backup replaced without its password.
  make_table("PLAIN", false);
  EXPECT_EQ(table_copy(name("PLAIN").c_str(), "A:\\OUT9703"), kEngineNoAccess);
  ASSERT_EQ(password_add("pw-goods"), 0);
  EXPECT_EQ(table_copy(name("PLAIN").c_str(), "A:\\OUT9703"), 0);
  // A server name and a file name are never the same table.
  short same = 1;
  ASSERT_EQ(table_same(name("GOODS").c_str(), "A:\\OUT9703", &same), 0);
  EXPECT_EQ(same, 0);
  ASSERT_EQ(table_same(name("GOODS").c_str(), (dir_ + "/./goods").c_str(), &same), 0);
  EXPECT_EQ(same, 1);
  EXPECT_EQ(table_copy(name("GOODS").c_str(), name("goods").c_str()), kEngineInvalidArgument);
  dos_clear_drive_map();
  std::filesystem::remove_all(floppy);
}

}  // namespace
