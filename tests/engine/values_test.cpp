// Field values: alpha cut to width, blanks, types, dates.
#include <cmath>
#include <cstring>

#include "tests/engine/engine_fixture.h"

// Sends field values through a record buffer into a table and back, and checks what each step
// keeps, changes or refuses. A put fills the buffer, record_append stores it, and record_get loads
// the current record over the buffer. The round-trip tests empty the buffer in between, so that
// what they read must come from the table. Fields 1 to 4 of the tables from make_open take text, a
// double, a short and a date. The date test works on day numbers alone, and the last test moves
// values between buffers of different tables.
TEST_P(EngineTest, AlphaValuesAreExactBytesCutToTheirWidth) {
  TableHandle t;
  RecordHandle r;
  ASSERT_NO_FATAL_FAILURE(make_open("ALPHA", false, &t, &r));
  struct Case {
    const char* put;
    short size;
    const char* stored;  // as read back with a large buffer
    const char* got;     // as read back with size
  } cases[] = {
      {"ABC", 16, "ABC", "ABC"},
      {"ABCDEFGHIJ", 16, "ABCDEFGH", "ABCDEFGH"},  // width 8
      {"ABCDEFGH", 5, "ABCDEFGH", "ABCD"},         // size counts the NUL
      {"  lead ", 16, "  lead ", "  lead "},       // blanks kept
      {"入库管理", 16, "入库管理", "入库管理"},    // 8 bytes of GB2312
      {"X", 1, "X", ""},
  };
  // No record_goto is needed in the loop: record_append leaves the new record current, so
  // record_get reads this case's row although earlier ones stay in the table.
  for (const auto& c : cases) {
    ASSERT_EQ(recbuf_empty(r), 0);
    ASSERT_EQ(put_alpha(r, 1, c.put), 0);
    ASSERT_EQ(record_append(t, r), 0);
    ASSERT_EQ(recbuf_empty(r), 0);
    ASSERT_EQ(record_get(t, r), 0);
    char big[64], small[64];
    // The fill makes an overrun visible. With size 5, "ABCD" and its NUL take small[0] to
    // small[4], and small[5] must still be '#'.
    std::memset(small, '#', sizeof small);
    ASSERT_EQ(get_alpha(r, 1, sizeof big, big), 0);
    ASSERT_EQ(get_alpha(r, 1, c.size, small), 0);
    EXPECT_STREQ(big, c.stored) << c.put;
    EXPECT_STREQ(small, c.got) << c.put;
    EXPECT_EQ(small[c.size], '#') << "wrote past size for " << c.put;
  }
  char buf[4];
  // Size 0 has no room even for the NUL, so it is refused, while size 1 succeeds with an empty
  // string.
  EXPECT_EQ(get_alpha(r, 1, 0, buf), kEngineOutOfRange);
  EXPECT_EQ(put_alpha(r, 1, nullptr), kEngineInvalidArgument);
}

TEST_P(EngineTest, BlankDiffersFromZeroAndEmpty) {
  TableHandle t;
  RecordHandle r;
  ASSERT_NO_FATAL_FAILURE(make_open("BLANK", false, &t, &r));
  ASSERT_EQ(recbuf_empty(r), 0);
  ASSERT_EQ(record_append(t, r), 0);  // all blank
  ASSERT_EQ(put_alpha(r, 1, ""), 0);
  ASSERT_EQ(put_double(r, 2, 0.0), 0);
  ASSERT_EQ(put_short(r, 3, 0), 0);
  // Day 1 is the lowest date there is; put_date refuses 0, so a date has no zero to tell from a
  // blank.
  ASSERT_EQ(put_date(r, 4, 1), 0);
  ASSERT_EQ(record_append(t, r), 0);  // empty, zeros, day 1

  for (RecordNumber n : {1, 2}) {
    ASSERT_EQ(record_goto(t, n), 0);
    ASSERT_EQ(record_get(t, r), 0);
    for (FieldHandle f = 1; f <= 4; ++f) {
      // Starting from -1 makes a call that leaves blank unset fail for both records.
      short blank = -1;
      ASSERT_EQ(field_is_blank(r, f, &blank), 0);
      EXPECT_EQ(blank, n == 1 ? 1 : 0) << "record " << n << " field " << f;
    }
  }
  ASSERT_EQ(record_goto(t, 1), 0);
  ASSERT_EQ(record_get(t, r), 0);
  double d = 0;
  short s = 0;
  DateValue day = 0;
  char text[8] = "x";
  // Reading a blank field succeeds and yields a marker value of its type. For text that is "", the
  // same as a stored empty text, so only field_is_blank tells those two apart.
  ASSERT_EQ(get_double(r, 2, &d), 0);
  ASSERT_EQ(get_short(r, 3, &s), 0);
  ASSERT_EQ(get_date(r, 4, &day), 0);
  ASSERT_EQ(get_alpha(r, 1, sizeof text, text), 0);
  EXPECT_TRUE(std::isnan(d));
  EXPECT_EQ(s, kEngineBlankShort);
  EXPECT_EQ(day, kEngineBlankDate);
  EXPECT_STREQ(text, "");

  // Putting a blank value back keeps the field blank; put_blank blanks one field.
  ASSERT_EQ(put_short(r, 3, s), 0);
  short blank = 0;
  ASSERT_EQ(field_is_blank(r, 3, &blank), 0);
  EXPECT_EQ(blank, 1);
  // Field 2 is still blank from record 1, so it needs a value first for put_blank to have
  // something to clear.
  ASSERT_EQ(put_double(r, 2, 4.5), 0);
  ASSERT_EQ(put_blank(r, 2), 0);
  ASSERT_EQ(field_is_blank(r, 2, &blank), 0);
  EXPECT_EQ(blank, 1);
}

TEST_P(EngineTest, ValuesRoundTripAndTypesAreChecked) {
  TableHandle t;
  RecordHandle r;
  ASSERT_NO_FATAL_FAILURE(make_open("TYPES", false, &t, &r));
  DateValue day = 0;
  ASSERT_EQ(date_encode(3, 8, 1995, &day), 0);
  ASSERT_EQ(put_alpha(r, 1, "G1"), 0);
  ASSERT_EQ(put_double(r, 2, -1234.5678), 0);
  ASSERT_EQ(put_short(r, 3, -32767), 0);
  ASSERT_EQ(put_date(r, 4, day), 0);
  ASSERT_EQ(record_append(t, r), 0);
  ASSERT_EQ(recbuf_empty(r), 0);
  ASSERT_EQ(record_get(t, r), 0);
  double d = 0;
  short s = 0;
  DateValue got = 0;
  ASSERT_EQ(get_double(r, 2, &d), 0);
  ASSERT_EQ(get_short(r, 3, &s), 0);
  ASSERT_EQ(get_date(r, 4, &got), 0);
  EXPECT_EQ(d, -1234.5678);
  EXPECT_EQ(s, -32767);
  EXPECT_EQ(got, day);

  // The engine converts nothing between types: a double is not narrowed to a short, nor the text
  // "1" parsed into one.
  EXPECT_EQ(get_short(r, 2, &s), kEngineTypeMismatch);
  EXPECT_EQ(get_double(r, 1, &d), kEngineTypeMismatch);
  EXPECT_EQ(put_alpha(r, 3, "1"), kEngineTypeMismatch);
  EXPECT_EQ(put_date(r, 2, day), kEngineTypeMismatch);
  // Field handles count from 1 and this table has four fields, so 5 and 0 lie just outside either
  // end.
  EXPECT_EQ(put_short(r, 5, 1), kEngineBadFieldHandle);
  EXPECT_EQ(put_short(r, 0, 1), kEngineBadFieldHandle);
  EXPECT_EQ(put_short(999, 3, 1), kEngineBadRecordHandle);
  EXPECT_EQ(put_date(r, 4, 0), kEngineBadDate);
  EXPECT_EQ(put_date(r, 4, kEngineLastDay + 1), kEngineBadDate);
}

TEST_P(EngineTest, DateEncodeAndDecode) {
  struct Case {
    short month, day, year;
    short code;
    // Years 0 to 99 have 1900 added, so 95 decodes as 1995 and 0 as 1900. Refused rows are never
    // decoded, and their 0 goes unread.
    short decoded_year;
  } cases[] = {
      {1, 1, 1, 0, 1901},    {3, 8, 1995, 0, 1995},  {3, 8, 95, 0, 1995},     {1, 1, 0, 0, 1900},
      {12, 31, 99, 0, 1999}, {2, 29, 2000, 0, 2000}, {2, 29, 1996, 0, 1996},  {2, 29, 1900, 73, 0},
      {2, 29, 1997, 73, 0},  {2, 30, 2000, 73, 0},   {4, 31, 1995, 73, 0},    {13, 1, 1995, 73, 0},
      {0, 1, 1995, 73, 0},   {1, 0, 1995, 73, 0},    {12, 31, 9999, 0, 9999}, {1, 1, 10000, 73, 0},
      {1, 1, -5, 73, 0},
  };
  // The 29 February rows cover the century rule: 2000 divides by 400 and is a leap year, 1900
  // divides only by 100 and is not.
  for (const auto& c : cases) {
    DateValue day = 0;
    EXPECT_EQ(date_encode(c.month, c.day, c.year, &day), c.code) << c.year << "-" << c.month << "-" << c.day;
    if (c.code) continue;
    short m = 0, d = 0, y = 0;
    ASSERT_EQ(date_decode(day, &m, &d, &y), 0);
    EXPECT_EQ(y, c.decoded_year);
    EXPECT_EQ(m, c.month);
    EXPECT_EQ(d, c.day);
  }
  DateValue first = 0, next = 0, last = 0;
  short m, d, y;
  ASSERT_EQ(date_decode(1, &m, &d, &y), 0);  // day 1 is 1 January of year 1
  EXPECT_EQ(y * 10000 + m * 100 + d, 10101);
  // The 1900 years before 1901 hold 1900 * 365 + 460 leap days = 693960 days, so its first day is
  // number 693961.
  ASSERT_EQ(date_encode(1, 1, 1901, &first), 0);
  EXPECT_EQ(first, 693961);
  ASSERT_EQ(date_encode(12, 31, 9999, &last), 0);
  EXPECT_EQ(last, kEngineLastDay);
  ASSERT_EQ(date_encode(2, 28, 1996, &first), 0);
  ASSERT_EQ(date_encode(3, 1, 1996, &next), 0);
  EXPECT_EQ(next - first, 2);
  // Every day number decodes and encodes back to itself.
  for (DateValue v = 1; v <= kEngineLastDay; v += 997) {
    ASSERT_EQ(date_decode(v, &m, &d, &y), 0);
    // Day 1 shows why: it decodes to year 1, which would encode as 1901 and give 693961.
    if (y < 100) continue;  // date_encode reads years under 100 as 19xx
    DateValue back = 0;
    ASSERT_EQ(date_encode(m, d, y, &back), 0);
    ASSERT_EQ(back, v);
  }
  EXPECT_EQ(date_decode(0, &m, &d, &y), kEngineBadDate);
  EXPECT_EQ(date_decode(kEngineBlankDate, &m, &d, &y), kEngineBadDate);
  EXPECT_EQ(date_decode(kEngineLastDay + 1, &m, &d, &y), kEngineBadDate);
}

TEST_P(EngineTest, RecbufCopyNeedsTheSameStructure) {
  make_table("ONE", false);
  make_table("TWO", true);
  const char* names[] = {"Other"};
  const char* types[] = {"N"};
  ASSERT_EQ(table_create(name("THREE").c_str(), 1, names, types), 0);
  TableHandle a, b, c;
  RecordHandle ra, rb, rc;
  open("ONE", &a, &ra);
  open("TWO", &b, &rb);
  open("THREE", &c, &rc);
  ASSERT_EQ(put_alpha(ra, 1, "K"), 0);
  ASSERT_EQ(put_short(ra, 3, 7), 0);
  ASSERT_EQ(recbuf_copy(ra, rb), 0);
  ASSERT_EQ(record_append(b, rb), 0);
  EXPECT_EQ(current_code(b, rb), "K");
  short s = 0;
  ASSERT_EQ(get_short(rb, 3, &s), 0);
  EXPECT_EQ(s, 7);
  EXPECT_EQ(recbuf_copy(ra, rc), kEngineStructureDiffers);
  // An equal structure is not enough here: rb was opened with TWO and serves only that table, so
  // values reach another table through recbuf_copy.
  EXPECT_EQ(record_append(a, rb), kEngineBadRecordHandle);  // a buffer of another table
}
