// table_create_working: a table of text fields made with its records is the
// table that table_create and a record_append of each record make.
#include <string>
#include <vector>

#include "tests/engine/engine_fixture.h"

namespace {

class WorkingTable : public EngineTest {
 protected:
  // Every record of a table: its fields as read back, "<blank>" for a blank.
  std::vector<std::vector<std::string>> contents(const std::string& table) {
    TableHandle t;
    RecordHandle r;
    open(table, &t, &r);
    short count = 0;
    EXPECT_EQ(table_field_count(t, &count), 0);
    std::vector<std::vector<std::string>> out;
    for (short rc = record_first(t); rc == 0; rc = record_next(t)) {
      EXPECT_EQ(record_get(t, r), 0);
      std::vector<std::string> rec;
      for (short i = 1; i <= count; ++i) {
        short blank = 0;
        char text[256];
        EXPECT_EQ(field_is_blank(r, i, &blank), 0);
        EXPECT_EQ(get_alpha(r, i, sizeof text, text), 0);
        rec.push_back(blank ? "<blank>" : text);
      }
      out.push_back(rec);
    }
    EXPECT_EQ(table_close(t), 0);
    return out;
  }
};

TEST_P(WorkingTable, HoldsWhatAppendsOfTheSameRecordsHold) {
  const char* names[] = {"Label", "Sum"};
  const char* types[] = {"A4", "A10"};
  // An empty text, a text cut to its field, and a double-byte text.
  const char* texts[] = {"ab", "", "toolong", "12.50", "\xB0\xA1\xB0\xA2", "3"};
  ASSERT_EQ(table_create(name("APPENDED").c_str(), 2, names, types), 0);
  {
    TableHandle t;
    RecordHandle r;
    open("APPENDED", &t, &r);
    for (int n = 0; n < 3; ++n) {
      ASSERT_EQ(recbuf_empty(r), 0);
      ASSERT_EQ(put_alpha(r, 1, texts[2 * n]), 0);
      ASSERT_EQ(put_alpha(r, 2, texts[2 * n + 1]), 0);
      ASSERT_EQ(record_append(t, r), 0);
    }
    ASSERT_EQ(table_close(t), 0);
  }
  ASSERT_EQ(table_create_working(name("WORKING").c_str(), 2, names, types, 3, texts), 0);
  const auto expected = contents("APPENDED");
  ASSERT_EQ(expected.size(), 3u);
  EXPECT_EQ(expected[1][0], "tool");
  EXPECT_EQ(contents("WORKING"), expected);
  // Made again, it replaces the one before; with no records it is empty.
  ASSERT_EQ(table_create_working(name("WORKING").c_str(), 2, names, types, 0, nullptr), 0);
  EXPECT_TRUE(contents("WORKING").empty());
}

TEST_P(WorkingTable, OnlyTextFieldsAreTaken) {
  const char* names[] = {"Label", "Count"};
  const char* types[] = {"A4", "N"};
  const char* texts[] = {"a", "1"};
  EXPECT_EQ(table_create_working(name("WORKING").c_str(), 2, names, types, 1, texts), kEngineInvalidArgument);
  short exists = 1;
  ASSERT_EQ(table_exists(name("WORKING").c_str(), &exists), 0);
  EXPECT_EQ(exists, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, WorkingTable, STOREDOC_BACKENDS);

}  // namespace
