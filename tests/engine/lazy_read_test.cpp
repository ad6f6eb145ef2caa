// Lazy reads of a walk: once a walk reads only the fields its buffers are
// asked for, a buffer still gives the record as it was got, whatever happened
// since: the cursor moved on or to the end, the record was deleted or changed
// by us or by another program.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine/file/file_table.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/other_program.h"

namespace {

constexpr int kRecords = 1200;

std::string code_of(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "K%04d", n);
  return buf;
}

class LazyReadTest : public FileEngineTest {
 protected:
  void SetUp() override {
    FileEngineTest::SetUp();
    make_open("LAZY", false, &t_, &r_);
    ASSERT_EQ(engine_begin_bulk(t_), 0);
    for (int i = 0; i < kRecords; ++i) {
      ASSERT_EQ(put_alpha(r_, 1, code_of(i).c_str()), 0);
      ASSERT_EQ(put_double(r_, 2, 1.5 * i), 0);
      ASSERT_EQ(put_short(r_, 3, static_cast<short>(i)), 0);
      ASSERT_EQ(put_date(r_, 4, 700000 + i), 0);
      ASSERT_EQ(record_append(t_, r_), 0);
    }
    ASSERT_EQ(engine_end_bulk(t_), 0);
  }

  // Walks from the first record asking only for the code, as a query's
  // condition on one field does, and stops with the record of code n got;
  // the rest of its fields are then left to be read.
  void walk_to(int n) {
    ASSERT_EQ(record_first(t_), 0);
    for (;;) {
      ASSERT_EQ(record_get(t_, r_), 0);
      char code[16];
      ASSERT_EQ(get_alpha(r_, 1, sizeof code, code), 0);
      if (code == code_of(n)) break;
      ASSERT_EQ(record_next(t_), 0);
    }
    ASSERT_NE(recbuf_of(r_)->missing, 0u) << "the walk reads whole records";
  }

  // The buffer holds record n whole.
  void expect_record(RecordHandle r, int n) {
    char code[16];
    double price = 0;
    short count = 0;
    DateValue day = 0;
    ASSERT_EQ(get_double(r, 2, &price), 0);
    ASSERT_EQ(get_short(r, 3, &count), 0);
    ASSERT_EQ(get_date(r, 4, &day), 0);
    ASSERT_EQ(get_alpha(r, 1, sizeof code, code), 0);
    EXPECT_EQ(code, code_of(n));
    EXPECT_EQ(price, 1.5 * n);
    EXPECT_EQ(count, n);
    EXPECT_EQ(day, 700000 + n);
  }

  // Another program changes record n's price and count and commits.
  static bool change_elsewhere(const std::string& table, int n, bool remove) {
    OtherProgram other;
    return other.start([&] {
      TableHandle t;
      RecordHandle r;
      if (table_open(table.c_str(), &t, 0, 0) != 0 || recbuf_open(t, &r) != 0) return false;
      if (put_alpha(r, 1, code_of(n).c_str()) != 0 || search_field(t, r, 1, 0) != 0) return false;
      if (remove) return record_delete(t) == 0;
      return record_get(t, r) == 0 && put_double(r, 2, -1) == 0 && put_short(r, 3, -1) == 0 && record_update(t, r) == 0;
    });
  }

  TableHandle t_ = 0;
  RecordHandle r_ = 0;
};

TEST_F(LazyReadTest, BufferKeepsItsRecordWhileTheCursorMovesOn) {
  walk_to(500);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(record_next(t_), 0);
  expect_record(r_, 500);
  // A second buffer got on the way, then the walk to the end.
  RecordHandle other;
  ASSERT_EQ(recbuf_open(t_, &other), 0);
  walk_to(700);
  ASSERT_EQ(recbuf_copy(r_, other), 0);
  expect_record(other, 700);
  walk_to(900);
  short rc = 0;
  while ((rc = record_next(t_)) == 0) {
  }
  EXPECT_EQ(rc, kEngineEndOfTable);
  expect_record(r_, 900);
}

TEST_F(LazyReadTest, BufferKeepsItsRecordThroughOurOwnWrites) {
  struct Case {
    const char* what;
    short (*write)(TableHandle t, RecordHandle spare);
  } cases[] = {
      {"the record deleted", [](TableHandle t, RecordHandle) { return record_delete(t); }},
      {"another record updated",
       [](TableHandle t, RecordHandle spare) {
         short rc = record_next(t);
         if (!rc) rc = record_get(t, spare);
         if (!rc) rc = put_double(spare, 2, -1);
         return rc ? rc : record_update(t, spare);
       }},
      {"a record appended", [](TableHandle t, RecordHandle spare) { return append_code(t, spare, "NEW"); }},
  };
  RecordHandle spare;
  ASSERT_EQ(recbuf_open(t_, &spare), 0);
  int n = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    walk_to(n);
    ASSERT_EQ(c.write(t_, spare), 0);
    expect_record(r_, n);
    n += 200;
  }
}

TEST_F(LazyReadTest, BufferKeepsItsRecordWhenAnotherProgramChangesIt) {
  struct Case {
    const char* what;
    bool remove;
    bool call_first;  // the change seen by a call on the table before the buffer is read
  } cases[] = {
      {"changed, read at once", false, false},
      {"changed, read after the next call", false, true},
      {"deleted, read at once", true, false},
      {"deleted, read after the next call", true, true},
  };
  int n = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    walk_to(n);
    ASSERT_TRUE(change_elsewhere(name("LAZY"), n, c.remove));
    if (c.call_first) {
      ASSERT_EQ(record_next(t_), 0);
    }
    expect_record(r_, n);
    // The table as it is now is what a search and a get read.
    RecordHandle now;
    ASSERT_EQ(recbuf_open(t_, &now), 0);
    ASSERT_EQ(put_alpha(now, 1, code_of(n).c_str()), 0);
    if (c.remove) {
      EXPECT_EQ(search_field(t_, now, 1, 0), kEngineNotFound);
    } else {
      ASSERT_EQ(search_field(t_, now, 1, 0), 0);
      ASSERT_EQ(record_get(t_, now), 0);
      double price = 0;
      ASSERT_EQ(get_double(now, 2, &price), 0);
      EXPECT_EQ(price, -1);
    }
    ASSERT_EQ(recbuf_close(now), 0);
    n += 200;
  }
}

TEST_F(LazyReadTest, AWalkMeetsEveryRecordOnceThroughWritesHereAndElsewhere) {
  // Asking only for the code, the walk soon steps along the table's order
  // without reading ahead. Along the way another program changes a record
  // further on, and we change the record we stand on and append one: the
  // walk meets each record once, in order, as it is when it gets there.
  RecordHandle spare;
  ASSERT_EQ(recbuf_open(t_, &spare), 0);
  std::vector<std::string> met;
  double price_900 = 0;
  for (short rc = record_first(t_); rc == 0; rc = record_next(t_)) {
    char code[16];
    ASSERT_EQ(record_get(t_, r_), 0);
    ASSERT_EQ(get_alpha(r_, 1, sizeof code, code), 0);
    met.push_back(code);
    if (met.size() == 300 || met.size() == 600) {
      ASSERT_NE(file_table_of(t_)->live, nullptr) << "the walk reads ahead";
    }
    if (met.size() == 300) {
      ASSERT_TRUE(change_elsewhere(name("LAZY"), 900, false));
    } else if (met.size() == 901) {
      ASSERT_EQ(get_double(r_, 2, &price_900), 0);
    } else if (met.size() == 951) {
      ASSERT_EQ(put_double(r_, 2, -2), 0);
      ASSERT_EQ(record_update(t_, r_), 0);
    } else if (met.size() == 1000) {
      ASSERT_EQ(append_code(t_, spare, "NEW"), 0);
      // The cursor is on the new record; back to where the walk was.
      ASSERT_EQ(put_alpha(spare, 1, code_of(999).c_str()), 0);
      ASSERT_EQ(search_field(t_, spare, 1, 0), 0);
    }
  }
  std::vector<std::string> expected;
  for (int i = 0; i < kRecords; ++i) expected.push_back(code_of(i));
  expected.push_back("NEW");
  EXPECT_EQ(met, expected);
  EXPECT_EQ(price_900, -1);
  ASSERT_EQ(put_alpha(spare, 1, code_of(950).c_str()), 0);
  ASSERT_EQ(search_field(t_, spare, 1, 0), 0);
  ASSERT_EQ(record_get(t_, spare), 0);
  double price_950 = 0;
  ASSERT_EQ(get_double(spare, 2, &price_950), 0);
  EXPECT_EQ(price_950, -2);
}

TEST_F(LazyReadTest, AKeyedWalkGoesByTheKeyWithTheBlankKeyFirst) {
  // Appended in reverse, with one blank key among them.
  TableHandle t;
  RecordHandle r;
  make_open("KEYED", true, &t, &r);
  ASSERT_EQ(engine_begin_bulk(t), 0);
  for (int i = kRecords - 1; i >= 0; --i) ASSERT_EQ(append_code(t, r, i == 600 ? "" : code_of(i).c_str()), 0);
  ASSERT_EQ(engine_end_bulk(t), 0);
  std::vector<std::string> expected{""};
  for (int i = 0; i < kRecords; ++i)
    if (i != 600) expected.push_back(code_of(i));
  EXPECT_EQ(codes(t, r), expected);
}

}  // namespace
