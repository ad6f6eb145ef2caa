// search_field: first match, search after the current record, closest match.
#include <cstdio>
#include <utility>

#include "tests/engine/engine_fixture.h"

namespace {

struct SearchCase {
  const char* what;
  RecordNumber start;  // current record before the search
  FieldHandle field;
  const char* code;  // searched value of field 1 (field 3 searches count)
  short count;
  short mode;
  short result;
  RecordNumber current;  // record number afterwards
};

// The records of both search tables, in the order they are appended.
const std::pair<const char*, short> kRecords[] = {{"F", 5}, {"H", 9}, {"B", 5}, {"D", 7}};

// Each case from its start record: the search's result and where it leaves the table.
template <size_t N>
void search_each(TableHandle t, RecordHandle r, const SearchCase (&cases)[N]) {
  for (const auto& c : cases) {
    ASSERT_EQ(record_goto(t, c.start), 0) << c.what;
    ASSERT_EQ(recbuf_empty(r), 0);
    if (c.code)
      ASSERT_EQ(put_alpha(r, 1, c.code), 0);
    else
      ASSERT_EQ(put_short(r, 3, c.count), 0);
    EXPECT_EQ(search_field(t, r, c.field, c.mode), c.result) << c.what;
    RecordNumber n = 0;
    ASSERT_EQ(record_number(t, &n), 0);
    EXPECT_EQ(n, c.current) << c.what;
  }
}

}  // namespace

// Keyed: B(1) D(2) F(3) H(4), counts 5 7 5 9. Unkeyed: the same records
// appended as F H B D, so record numbers follow insertion.
TEST_P(EngineTest, SearchModesOnKeyedTable) {
  TableHandle t;
  RecordHandle r;
  ASSERT_NO_FATAL_FAILURE(make_open("SRCHK", true, &t, &r));
  for (const auto& [code, count] : kRecords) ASSERT_EQ(append_code(t, r, code, count), 0);
  const SearchCase cases[] = {
      {"key found", 4, 1, "D", 0, 0, 0, 2},
      {"key missing", 4, 1, "E", 0, 0, kEngineNotFound, 4},
      {"key after current, is behind", 3, 1, "D", 0, 1, kEngineNotFound, 3},
      {"key after current, is ahead", 1, 1, "F", 0, 1, 0, 3},
      {"closest between two keys", 1, 1, "E", 0, 2, kEngineNotFound, 3},
      {"closest exact", 1, 1, "F", 0, 2, 0, 3},
      {"closest before the first", 3, 1, "A", 0, 2, kEngineNotFound, 1},
      {"closest past the last", 1, 1, "Z", 0, 2, kEngineNotFound, 4},
      {"closest after current", 3, 1, "C", 0, 3, kEngineNotFound, 4},
      {"non-key first match", 4, 3, nullptr, 5, 0, 0, 1},
      {"non-key after current", 1, 3, nullptr, 5, 1, 0, 3},
      {"non-key after the last match", 3, 3, nullptr, 5, 1, kEngineNotFound, 3},
      {"non-key closest", 1, 3, nullptr, 8, 2, kEngineNotFound, 4},
      {"non-key missing", 2, 3, nullptr, 6, 0, kEngineNotFound, 2},
  };
  ASSERT_NO_FATAL_FAILURE(search_each(t, r, cases));
  EXPECT_EQ(search_field(t, r, 5, 0), kEngineBadFieldHandle);
  EXPECT_EQ(search_field(t, r, 1, 4), kEngineInvalidArgument);
}

TEST_P(EngineTest, SearchModesOnUnkeyedTable) {
  TableHandle t;
  RecordHandle r;
  ASSERT_NO_FATAL_FAILURE(make_open("SRCHU", false, &t, &r));
  for (const auto& [code, count] : kRecords) ASSERT_EQ(append_code(t, r, code, count), 0);
  const SearchCase cases[] = {
      {"first match", 4, 1, "B", 0, 0, 0, 3},
      {"after current", 1, 3, nullptr, 5, 1, 0, 3},
      {"after current from the start", 3, 3, nullptr, 5, 0, 0, 1},
      {"closest in table order", 1, 1, "C", 0, 2, kEngineNotFound, 1},
      {"closest exact later in order", 1, 1, "D", 0, 2, 0, 4},
      {"missing", 2, 1, "Q", 0, 0, kEngineNotFound, 2},
  };
  ASSERT_NO_FATAL_FAILURE(search_each(t, r, cases));
}

TEST_P(EngineTest, SearchAfterDeleteIncludesTheFollowingRecord) {
  TableHandle t;
  RecordHandle r;
  ASSERT_NO_FATAL_FAILURE(make_open("SRCHD", false, &t, &r));
  for (const char* c : {"A", "B", "C"}) ASSERT_EQ(append_code(t, r, c, 1), 0);
  ASSERT_EQ(record_first(t), 0);
  ASSERT_EQ(record_delete(t), 0);  // standing before B
  ASSERT_EQ(recbuf_empty(r), 0);
  ASSERT_EQ(put_short(r, 3, 1), 0);
  ASSERT_EQ(search_field(t, r, 3, 1), 0);
  EXPECT_EQ(current_code(t, r), "B");
}

TEST_P(EngineTest, SearchForBlankFindsBlankNotEmptyOrZero) {
  TableHandle t;
  RecordHandle r;
  ASSERT_NO_FATAL_FAILURE(make_open("SRCHB", false, &t, &r));
  ASSERT_EQ(append_code(t, r, "", 0), 0);  // empty code, count 0
  ASSERT_EQ(recbuf_empty(r), 0);           // all blank
  ASSERT_EQ(record_append(t, r), 0);
  ASSERT_EQ(recbuf_empty(r), 0);
  ASSERT_EQ(search_field(t, r, 1, 0), 0);
  RecordNumber n = 0;
  ASSERT_EQ(record_number(t, &n), 0);
  EXPECT_EQ(n, 2);
  ASSERT_EQ(put_alpha(r, 1, ""), 0);
  ASSERT_EQ(search_field(t, r, 1, 0), 0);
  ASSERT_EQ(record_number(t, &n), 0);
  EXPECT_EQ(n, 1);
  ASSERT_EQ(put_short(r, 3, 0), 0);
  ASSERT_EQ(record_goto(t, 2), 0);
  ASSERT_EQ(search_field(t, r, 3, 0), 0);
  ASSERT_EQ(record_number(t, &n), 0);
  EXPECT_EQ(n, 1);
}

// A keyed table longer than the window a search on another field looks at
// first along the key: matches beyond it are found as those within it.
TEST_P(EngineTest, NonKeySearchFindsMatchesBeyondTheFirstRecordsOfTheKey) {
  TableHandle t;
  RecordHandle r;
  ASSERT_NO_FATAL_FAILURE(make_open("LONG", true, &t, &r));
  // Keys K0000..K0999 appended from the end; count 7 at keys 10, 600 and
  // 601, 9 at 700 and 999 (the first record of the file), 4 at 400 (far into
  // the file), 1 elsewhere.
  ASSERT_EQ(engine_begin_bulk(t), 0);
  for (int i = 999; i >= 0; --i) {
    char code[8];
    std::snprintf(code, sizeof code, "K%04d", i);
    const short count = i == 10 || i == 600 || i == 601 ? 7 : i == 700 || i == 999 ? 9 : i == 400 ? 4 : 1;
    ASSERT_EQ(append_code(t, r, code, count), 0);
  }
  ASSERT_EQ(engine_end_bulk(t), 0);
  const SearchCase cases[] = {
      {"first match, within the window", 500, 3, nullptr, 7, 0, 0, 11},
      {"after current, beyond the window", 11, 3, nullptr, 7, 1, 0, 601},
      {"after current, the next one", 601, 3, nullptr, 7, 1, 0, 602},
      {"after the last match", 602, 3, nullptr, 7, 1, kEngineNotFound, 602},
      {"closest, beyond the window", 300, 3, nullptr, 5, 3, kEngineNotFound, 601},
      {"from the start, beyond the window, one early in the file", 500, 3, nullptr, 9, 0, 0, 701},
      {"from the start, beyond the window, none early in the file", 500, 3, nullptr, 4, 0, 0, 401},
      {"closest from the start, beyond the window", 500, 3, nullptr, 8, 2, kEngineNotFound, 701},
      {"from the start, no record has it", 500, 3, nullptr, 3, 0, kEngineNotFound, 500},
  };
  ASSERT_NO_FATAL_FAILURE(search_each(t, r, cases));
}
