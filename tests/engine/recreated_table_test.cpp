// A table made again under its name with other fields of the same number (a
// query's result table, made anew for every query) reads and writes its new
// records, whatever was read from the old one before (on the server: the
// statements kept for the old table are not used on the new one).
#include "tests/engine/engine_fixture.h"

namespace {

TEST_P(EngineTest, TableMadeAgainWithOtherFieldsReadsItsNewRecords) {
  TableHandle t = 0;
  RecordHandle r = 0;
  make_filled("TMPTABLE", false, {"A1", "A2"}, &t, &r);
  ASSERT_EQ(record_first(t), 0);
  ASSERT_EQ(record_get(t, r), 0);
  ASSERT_EQ(table_close(t), 0);
  // Code A8, Price N, Count S, Day D before; now the third and fourth change type.
  const char* names[] = {"Note", "Amount", "Day", "Count"};
  const char* types[] = {"A12", "N", "D", "S"};
  ASSERT_EQ(table_create(name("TMPTABLE").c_str(), 4, names, types), 0);
  open("TMPTABLE", &t, &r);
  ASSERT_EQ(recbuf_empty(r), 0);
  ASSERT_EQ(put_alpha(r, 1, "RK260001"), 0);
  ASSERT_EQ(put_double(r, 2, 12.5), 0);
  ASSERT_EQ(record_append(t, r), 0);
  EXPECT_EQ(record_first(t), 0);
  ASSERT_EQ(record_get(t, r), 0);
  char note[16] = {};
  double amount = 0;
  EXPECT_EQ(get_alpha(r, 1, sizeof note, note), 0);
  EXPECT_EQ(get_double(r, 2, &amount), 0);
  EXPECT_STREQ(note, "RK260001");
  EXPECT_EQ(amount, 12.5);
  EXPECT_EQ(table_close(t), 0);
}

// Deleted and made again with a field more (a query's next result table):
// opened, it has the new table's fields, whatever the old one had.
TEST_P(EngineTest, TableDeletedAndMadeAgainWithMoreFieldsHasThem) {
  TableHandle t = 0;
  RecordHandle r = 0;
  make_filled("TMPTABLE", false, {"A1"}, &t, &r);
  ASSERT_EQ(table_close(t), 0);
  ASSERT_EQ(table_delete(name("TMPTABLE").c_str()), 0);
  const char* names[] = {"Code", "Price", "Count", "Day", "More"};
  const char* types[] = {"A8", "N", "S", "D", "A8"};
  ASSERT_EQ(table_create(name("TMPTABLE").c_str(), 5, names, types), 0);
  open("TMPTABLE", &t, &r);
  short fields = 0;
  ASSERT_EQ(table_field_count(t, &fields), 0);
  EXPECT_EQ(fields, 5);
  ASSERT_EQ(put_alpha(r, 5, "X"), 0);
  ASSERT_EQ(record_append(t, r), 0);
  ASSERT_EQ(record_first(t), 0);
  ASSERT_EQ(record_get(t, r), 0);
  char more[9] = {};
  EXPECT_EQ(get_alpha(r, 5, sizeof more, more), 0);
  EXPECT_STREQ(more, "X");
}

}  // namespace
