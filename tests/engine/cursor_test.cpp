// Order of records, the ends of the table, goto, and the current record after
// a delete.
#include "tests/engine/engine_fixture.h"

using Codes = std::vector<std::string>;

TEST_P(EngineTest, KeyedTableKeepsKeyOrderAndRefusesDuplicateKeys) {
  TableHandle t;
  RecordHandle r;
  ASSERT_NO_FATAL_FAILURE(make_open("KEYED", true, &t, &r));
  for (const char* c : {"M", "中", "B", "啊", "a", "Z"}) ASSERT_EQ(append_code(t, r, c), 0) << c;
  EXPECT_EQ(append_code(t, r, "M"), kEngineKeyViolation);
  // Byte order: ASCII capitals, lower case, then GB2312 ("啊" B0A1 before "中" D6D0).
  EXPECT_EQ(codes(t, r), (Codes{"B", "M", "Z", "a", "啊", "中"}));
  RecordNumber n = 0;
  ASSERT_EQ(table_record_count(t, &n), 0);
  EXPECT_EQ(n, 6);

  // An update that changes the key moves the record; onto another key it is refused.
  ASSERT_EQ(record_goto(t, 1), 0);
  ASSERT_EQ(record_get(t, r), 0);
  ASSERT_EQ(put_alpha(r, 1, "N"), 0);
  ASSERT_EQ(record_update(t, r), 0);
  ASSERT_EQ(record_number(t, &n), 0);
  EXPECT_EQ(n, 2);
  ASSERT_EQ(put_alpha(r, 1, "Z"), 0);
  EXPECT_EQ(record_update(t, r), kEngineKeyViolation);
  EXPECT_EQ(codes(t, r), (Codes{"M", "N", "Z", "a", "啊", "中"}));

  // A blank key is a key too: the second one is refused.
  ASSERT_EQ(recbuf_empty(r), 0);
  EXPECT_EQ(record_append(t, r), 0);
  EXPECT_EQ(record_append(t, r), kEngineKeyViolation);
  ASSERT_EQ(record_first(t), 0);
  short blank = 0;
  ASSERT_EQ(record_get(t, r), 0);
  ASSERT_EQ(field_is_blank(r, 1, &blank), 0);
  EXPECT_EQ(blank, 1);
}

TEST_P(EngineTest, UnkeyedTableKeepsInsertionOrderAcrossReopen) {
  TableHandle t;
  RecordHandle r;
  ASSERT_NO_FATAL_FAILURE(make_filled("NOTES", false, {"M", "B", "M", "A"}, &t, &r));
  ASSERT_EQ(table_close(t), 0);
  open("NOTES", &t, &r);
  EXPECT_EQ(codes(t, r), (Codes{"M", "B", "M", "A"}));
}

TEST_P(EngineTest, EndsOfTheTableAndGoto) {
  TableHandle t;
  RecordHandle r;
  ASSERT_NO_FATAL_FAILURE(make_filled("ENDS", false, {"1", "2", "3"}, &t, &r));
  RecordNumber n = 0;

  ASSERT_EQ(record_goto(t, 3), 0);
  EXPECT_EQ(record_next(t), kEngineEndOfTable);
  EXPECT_EQ(current_code(t, r), "3");
  ASSERT_EQ(record_first(t), 0);
  EXPECT_EQ(record_prev(t), kEngineStartOfTable);
  EXPECT_EQ(current_code(t, r), "1");

  struct Case {
    RecordNumber number;
    short code;
    const char* current;
  } cases[] = {
      {2, 0, "2"}, {4, kEngineOutOfRange, "2"}, {0, kEngineOutOfRange, "2"}, {-1, kEngineOutOfRange, "2"}, {3, 0, "3"},
      {1, 0, "1"}};
  for (const auto& c : cases) {
    EXPECT_EQ(record_goto(t, c.number), c.code) << c.number;
    EXPECT_EQ(current_code(t, r), c.current) << c.number;
  }
  ASSERT_EQ(record_number(t, &n), 0);
  EXPECT_EQ(n, 1);
}

TEST_P(EngineTest, EmptyTableGivesEmptyAndEndCodes) {
  TableHandle t;
  RecordHandle r;
  ASSERT_NO_FATAL_FAILURE(make_open("EMPTY", true, &t, &r));
  RecordNumber n = 0;
  EXPECT_EQ(record_first(t), kEngineEmptyTable);
  EXPECT_EQ(record_get(t, r), kEngineEmptyTable);
  EXPECT_EQ(record_goto(t, 1), kEngineEmptyTable);
  EXPECT_EQ(record_number(t, &n), kEngineEmptyTable);
  EXPECT_EQ(record_update(t, r), kEngineEmptyTable);
  EXPECT_EQ(record_delete(t), kEngineEmptyTable);
  EXPECT_EQ(record_next(t), kEngineEndOfTable);
  EXPECT_EQ(record_prev(t), kEngineStartOfTable);
  EXPECT_EQ(search_field(t, r, 1, 0), kEngineNotFound);
  ASSERT_EQ(table_record_count(t, &n), 0);
  EXPECT_EQ(n, 0);
}

// The walk of the stock reorganisation: get, then delete or update, then next.
TEST_P(EngineTest, DeleteThenNextVisitsEveryRecordOnce) {
  for (bool keyed : {false, true}) {
    SCOPED_TRACE(keyed ? "keyed" : "unkeyed");
    std::string table = keyed ? "WALKK" : "WALKU";
    make_table(table, keyed);
    TableHandle t;
    RecordHandle r;
    open(table, &t, &r);
    for (const char* c : {"A", "B", "C", "D", "E", "F"})
      ASSERT_EQ(append_code(t, r, c, c[0] == 'B' || c[0] == 'C' || c[0] == 'F'), 0);
    Codes seen;
    short rc = record_first(t);
    while (rc == 0) {
      ASSERT_EQ(record_get(t, r), 0);
      char code[4];
      short doomed = 0;
      get_alpha(r, 1, sizeof code, code);
      get_short(r, 3, &doomed);
      seen.push_back(code);
      ASSERT_EQ(doomed ? record_delete(t) : record_update(t, r), 0);
      rc = record_next(t);
    }
    EXPECT_EQ(rc, kEngineEndOfTable);
    EXPECT_EQ(seen, (Codes{"A", "B", "C", "D", "E", "F"}));
    EXPECT_EQ(codes(t, r), (Codes{"A", "D", "E"}));
    ASSERT_EQ(table_close(t), 0);
  }
}

TEST_P(EngineTest, CurrentRecordAfterDelete) {
  TableHandle t;
  RecordHandle r;
  ASSERT_NO_FATAL_FAILURE(make_filled("DEL", false, {"A", "B", "C"}, &t, &r));
  RecordNumber n = 0;

  // In the middle: the following record, with the deleted one's number.
  ASSERT_EQ(record_goto(t, 2), 0);
  ASSERT_EQ(record_delete(t), 0);
  EXPECT_EQ(current_code(t, r), "C");
  ASSERT_EQ(record_number(t, &n), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(record_next(t), 0);  // lands on C without moving
  EXPECT_EQ(current_code(t, r), "C");
  EXPECT_EQ(record_next(t), kEngineEndOfTable);

  // record_prev after a delete goes to the record before the deleted one.
  ASSERT_EQ(append_code(t, r, "D"), 0);  // A C D
  ASSERT_EQ(record_goto(t, 2), 0);
  ASSERT_EQ(record_delete(t), 0);  // A D, standing before D
  EXPECT_EQ(record_prev(t), 0);
  EXPECT_EQ(current_code(t, r), "A");

  // The last record: the new last one is current and next is the end.
  ASSERT_EQ(record_goto(t, 2), 0);
  ASSERT_EQ(record_delete(t), 0);
  EXPECT_EQ(current_code(t, r), "A");
  EXPECT_EQ(record_next(t), kEngineEndOfTable);

  // The only record: the table is empty.
  ASSERT_EQ(record_delete(t), 0);
  EXPECT_EQ(record_get(t, r), kEngineEmptyTable);
  EXPECT_EQ(record_next(t), kEngineEndOfTable);
}

TEST_P(EngineTest, SecondConnectionSeesChangesOfTheFirst) {
  make_table("SHARED", true);
  TableHandle a, b;
  RecordHandle ra, rb;
  open("SHARED", &a, &ra);
  open("SHARED", &b, &rb);
  for (const char* c : {"A", "C", "E"}) ASSERT_EQ(append_code(a, ra, c), 0);
  RecordNumber n = 0;
  ASSERT_EQ(table_record_count(b, &n), 0);
  EXPECT_EQ(n, 3);
  ASSERT_EQ(record_goto(b, 2), 0);  // C
  ASSERT_EQ(append_code(a, ra, "B"), 0);
  ASSERT_EQ(record_number(b, &n), 0);
  EXPECT_EQ(n, 3);  // C moved behind the new B
  EXPECT_EQ(current_code(b, rb), "C");
  ASSERT_EQ(record_goto(a, 3), 0);  // C, deleted by the other connection
  ASSERT_EQ(record_delete(a), 0);
  EXPECT_EQ(current_code(b, rb), "E");
  EXPECT_EQ(record_next(b), 0);
  EXPECT_EQ(current_code(b, rb), "E");
  EXPECT_EQ(codes(b, rb), (Codes{"A", "B", "E"}));
}

// A walk reads ahead; a change by another connection in the middle of it is seen.
TEST_P(EngineTest, WalkSeesAChangeMadeMeanwhileByAnotherConnection) {
  make_table("AHEAD", false);
  TableHandle a, b;
  RecordHandle ra, rb;
  open("AHEAD", &a, &ra);
  open("AHEAD", &b, &rb);
  for (const char* c : {"A", "B", "C", "D"}) ASSERT_EQ(append_code(a, ra, c, 1), 0);
  ASSERT_EQ(record_first(b), 0);
  ASSERT_EQ(record_get(b, rb), 0);
  ASSERT_EQ(record_next(b), 0);
  ASSERT_EQ(record_get(b, rb), 0);  // B, the records behind it read ahead
  ASSERT_EQ(record_goto(a, 3), 0);
  ASSERT_EQ(record_get(a, ra), 0);
  ASSERT_EQ(put_short(ra, 3, 42), 0);
  ASSERT_EQ(record_update(a, ra), 0);
  ASSERT_EQ(record_next(b), 0);
  ASSERT_EQ(record_get(b, rb), 0);
  short count = 0;
  ASSERT_EQ(get_short(rb, 3, &count), 0);
  EXPECT_EQ(count, 42);
}
