// table_select_into: the records that pass a filter, copied in the source's
// order. Each case runs on table files both in SQLite's one statement and
// record by record (the source in bulk work), and on the server.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/select_into.h"
#include "tests/engine/engine_fixture.h"

namespace {

// Fills a keyed source with six records and compares the codes each filtered selection yields with
// a list written by hand. rows() gives the data and cases() the filters with their expected codes;
// filters_of() turns a case into the engine's structures, which only borrow the case's parts. A
// test makes the source before opening it, and a target before copying into it. The same cases
// also go through the calls that hand values to a callback, and the last test checks the ten-digit
// comparison of numbers by itself.
struct Row {
  const char* code;
  const char* name;  // nullptr: blank
  double price;      // NaN: blank
  short count;       // kEngineBlankShort: blank
  DateValue day;     // kEngineBlankDate: blank
  std::string note;  // "-": blank
};

// NaN compares unequal even to itself, so a blank price has to be recognised with isnan, not with
// ==.
const double kBlank = std::nan("");

// Kept in ascending code order, so an index here is also the place in key order. The prices of
// R01, R04 and R05 differ as doubles but agree to ten digits, while 3.31 does not. The note of R01
// has its END after 130 characters, past the 128 a case reads by default.
std::vector<Row> rows() {
  return {
      {"R01", "\xB0\xA1\xB0\xA2", 3.3, 10, 100, std::string(130, 'x') + "END"},
      {"R02", "ab\xA1\xB0", 2, 1, 50, "note"},
      {"R03", nullptr, kBlank, kEngineBlankShort, kEngineBlankDate, "-"},
      {"R04", "abc", 3.3000000001, -5, 200, "END"},
      {"R05", "ABC", 1.1 * 3, 32767, 300, "xEND"},
      {"R06", "", 3.31, 0, 1, ""},
  };
}

EngineFilterPart text(char test, const char* t, char negate = 0, char connector = 0) {
  EngineFilterPart p;
  p.test = test;
  p.text = t;
  p.negate = negate;
  p.connector = connector;
  return p;
}

// The relations the cases use: '=' equal, '#' not equal, '<' less, '>' greater, '/' greater or
// equal, '\' less or equal, and 0 for none. The connector joins this part to the one after it.
EngineFilterPart number(char test, double v, char connector = 0) {
  EngineFilterPart p;
  p.test = test;
  p.number = v;
  p.connector = connector;
  return p;
}

// Field handles count from 1 in the order make_source() lists the fields; the two must change
// together.
enum : FieldHandle { kCode = 1, kName = 2, kPrice = 3, kCount = 4, kDay = 5, kNote = 6 };

// Parts of one field are joined by their connectors; filters on different fields must all hold, so
// "two fields" keeps R02 but drops R04, whose name has an "a" but whose count is -5.
struct Case {
  const char* what;
  std::vector<std::pair<FieldHandle, std::vector<EngineFilterPart>>> filters;
  std::vector<std::string> expected;
  short text_size = 128;
  DateValue from = 0, to = 0;
};

// Blanks differ by type: a blank short passes "less than 0", yet a blank price fails "less than
// 3.31". Text is compared by whole characters and by case: the bytes A1 B0 straddle two characters
// in R01 but are one character in R02, and "b" does not occur in "ABC". In "left to right", R06
// with 3.31 passes "greater than 3" and is then dropped by "less than 3.305".
std::vector<Case> cases() {
  return {
      {"a double-byte part is not matched across characters", {{kName, {text('c', "\xA1\xB0")}}}, {"R02"}},
      {"an empty part is in every value", {{kName, {text('c', "")}}}, {"R01", "R02", "R03", "R04", "R05", "R06"}},
      {"a part that ends inside a character is not matched", {{kName, {text('c', "ab\xA1")}}}, {}},
      {"a part of two characters", {{kName, {text('c', "\xB0\xA1\xB0\xA2")}}}, {"R01"}},
      {"exact text", {{kName, {text('e', "abc")}}}, {"R04"}},
      {"a negated part", {{kName, {text('c', "b", '#')}}}, {"R01", "R03", "R05", "R06"}},
      {"equal to ten digits", {{kPrice, {number('=', 3.3)}}}, {"R01", "R04", "R05"}},
      {"greater leaves out the equal and the blank", {{kPrice, {number('>', 3.3)}}}, {"R06"}},
      {"not equal takes the blank", {{kPrice, {number('#', 3.3)}}}, {"R02", "R03", "R06"}},
      {"greater or equal", {{kPrice, {number('/', 3.3)}}}, {"R01", "R04", "R05", "R06"}},
      {"less", {{kPrice, {number('<', 3.31)}}}, {"R01", "R02", "R04", "R05"}},
      {"less or equal", {{kPrice, {number('\\', 2)}}}, {"R02"}},
      {"a part without relation always holds", {{kPrice, {number(0, 7)}}}, {"R01", "R02", "R03", "R04", "R05", "R06"}},
      {"a blank short is below every number", {{kCount, {number('<', 0)}}}, {"R03", "R04"}},
      {"or", {{kCount, {number('>', 5, '|'), number('=', -5)}}}, {"R01", "R04", "R05"}},
      {"left to right",
       {{kPrice, {number('=', 2, '|'), number('>', 3, '&'), number('<', 3.305)}}},
       {"R01", "R02", "R04", "R05"}},
      {"the value cut to the size it is read with", {{kNote, {text('c', "END")}}}, {"R04", "R05"}},
      {"two fields", {{kName, {text('c', "a")}}, {kCount, {number('>', 0)}}}, {"R02"}},
      {"no filter", {}, {"R01", "R02", "R03", "R04", "R05", "R06"}},
  };
}

class SelectInto : public EngineTest {
 protected:
  void make_source() {
    const char* names[] = {"Code", "Name", "Price", "Count", "Day", "Note"};
    const char* types[] = {"A4", "A12", "N", "S", "D", "A200"};
    ASSERT_EQ(table_create_keyed(name("SRC").c_str(), 6, names, types, 1), 0);
    TableHandle t;
    RecordHandle r;
    open("SRC", &t, &r);
    // Appended out of key order: the copy follows the key.
    std::vector<Row> all = rows();
    for (size_t i : {3, 0, 5, 1, 4, 2}) {
      const Row& row = all[i];
      // Clears what the former row left. R03 is appended last, after R05, and without this would
      // take over its name "ABC" and note "xEND" instead of staying blank.
      ASSERT_EQ(recbuf_empty(r), 0);
      ASSERT_EQ(put_alpha(r, kCode, row.code), 0);
      if (row.name) {
        ASSERT_EQ(put_alpha(r, kName, row.name), 0);
      }
      // Price, count and day are put even when blank, since a value of their own stands for blank;
      // name and note are blank by not being put.
      ASSERT_EQ(put_double(r, kPrice, row.price), 0);
      ASSERT_EQ(put_short(r, kCount, row.count), 0);
      ASSERT_EQ(put_date(r, kDay, row.day), 0);
      if (row.note != "-") {
        ASSERT_EQ(put_alpha(r, kNote, row.note.c_str()), 0);
      }
      ASSERT_EQ(record_append(t, r), 0);
    }
    ASSERT_EQ(table_close(t), 0);
  }
  void make_target() {
    const char* names[] = {"Code", "Price"};
    const char* types[] = {"A4", "N"};
    ASSERT_EQ(table_create(name("OUT").c_str(), 2, names, types), 0);
  }
  // The codes the target holds, in its order.
  std::vector<std::string> target_codes() {
    TableHandle t;
    RecordHandle r;
    EXPECT_EQ(table_open(name("OUT").c_str(), &t, 0, 0), 0);
    EXPECT_EQ(recbuf_open(t, &r), 0);
    std::vector<std::string> out = codes(t, r);
    // The target must not stay open: on table files a selection into an open table is refused, so
    // the next case would fail.
    table_close(t);
    return out;
  }
  // The engine's filters of the case; they point into the case's parts.
  static std::vector<EngineFilter> filters_of(const Case& c) {
    std::vector<EngineFilter> filters;
    // Bound by reference on purpose: parts.data() must point into the case itself, which has to
    // outlive the returned filters.
    for (const auto& [field, parts] : c.filters) {
      EngineFilter f;
      f.field = field;
      f.text_size = c.text_size;
      f.part_count = static_cast<short>(parts.size());
      f.parts = parts.data();
      filters.push_back(f);
    }
    return filters;
  }
  short run(TableHandle source, const Case& c) {
    const std::vector<EngineFilter> filters = filters_of(c);
    const FieldHandle shown[] = {kCode, kPrice};
    return table_select_into(source, name("OUT").c_str(), 2, shown, static_cast<short>(filters.size()), filters.data(),
                             0, nullptr, nullptr);
  }
};

TEST_P(SelectInto, EveryCaseSelectsTheRecordsThatPassInKeyOrder) {
  make_source();
  TableHandle src;
  RecordHandle r;
  open("SRC", &src, &r);
  for (const Case& c : cases()) {
    // Files: SQLite's statement, then record by record (changes of bulk work are not in the file).
    for (bool by_records : {false, true}) {
      if (by_records && server()) continue;
      SCOPED_TRACE(std::string(c.what) + (by_records ? ", record by record" : ""));
      // Creating the table again under the same name replaces the one before, so no codes of an
      // earlier case remain.
      make_target();
      if (by_records) {
        // Bulk work on the source is what makes the engine go record by record; it is ended before
        // the target is checked, so the next round starts from the file again.
        ASSERT_EQ(engine_begin_bulk(src), 0);
      }
      ASSERT_EQ(run(src, c), 0);
      if (by_records) {
        ASSERT_EQ(engine_end_bulk(src), 0);
      }
      EXPECT_EQ(target_codes(), c.expected);
      // The selection must leave the source's cursor where it was, on the first record.
      EXPECT_EQ(current_code(src, r), "R01");
    }
  }
}

TEST_P(SelectInto, ADateRangeTakesBothEndsAndNeverTheBlank) {
  make_source();
  TableHandle src;
  RecordHandle r;
  open("SRC", &src, &r);
  make_target();
  // A range needs no parts. Of the days 100, 50, blank, 200, 300 and 1, the range 100 to 200 keeps
  // R01 and R04, which lie exactly on its ends.
  EngineFilter f;
  f.field = kDay;
  f.from = 100;
  f.to = 200;
  const FieldHandle shown[] = {kCode, kPrice};
  ASSERT_EQ(table_select_into(src, name("OUT").c_str(), 2, shown, 1, &f, 1, nullptr, nullptr), 0);
  EXPECT_EQ(target_codes(), (std::vector<std::string>{"R01", "R04"}));
}

TEST_P(SelectInto, TheCopiedValuesAreTheRecords) {
  make_source();
  TableHandle src;
  RecordHandle r;
  open("SRC", &src, &r);
  make_target();
  const Case all{"", {}, {}};
  ASSERT_EQ(run(src, all), 0);
  TableHandle out;
  RecordHandle o;
  open("OUT", &out, &o);
  std::vector<Row> expected = rows();
  size_t i = 0;
  for (short rc = record_first(out); rc == 0; rc = record_next(out), ++i) {
    // Stops before reading past the expected rows if the copy has too many; the check after the
    // loop catches too few.
    ASSERT_LT(i, expected.size());
    ASSERT_EQ(record_get(out, o), 0);
    double price = 0;
    ASSERT_EQ(get_double(o, 2, &price), 0);
    if (std::isnan(expected[i].price)) {
      short blank = 0;
      ASSERT_EQ(field_is_blank(o, 2, &blank), 0);
      EXPECT_EQ(blank, 1);
    } else {
      // Compared exactly, not to ten digits: R04 must arrive as 3.3000000001 and not as 3.3.
      EXPECT_EQ(price, expected[i].price);
    }
  }
  EXPECT_EQ(i, expected.size());
}

TEST_P(SelectInto, AnOpenTargetOrOneOfOtherTypesIsRefused) {
  make_source();
  TableHandle src;
  RecordHandle r;
  open("SRC", &src, &r);
  // Count is a short and the target's second field a number, so the types do not match.
  const FieldHandle wrong[] = {kCode, kCount};
  make_target();
  EXPECT_EQ(table_select_into(src, name("OUT").c_str(), 2, wrong, 0, nullptr, 0, nullptr, nullptr),
            kEngineStructureDiffers);
  if (!server()) {
    TableHandle out;
    RecordHandle o;
    open("OUT", &out, &o);
    const FieldHandle shown[] = {kCode, kPrice};
    EXPECT_EQ(table_select_into(src, name("OUT").c_str(), 2, shown, 0, nullptr, 0, nullptr, nullptr), kEngineTableOpen);
  }
  // The same mismatched fields are passed, yet the missing target is what gets reported.
  EXPECT_EQ(table_select_into(src, name("NONE").c_str(), 2, wrong, 0, nullptr, 0, nullptr, nullptr),
            kEngineTableNotFound);
}

// Read where they are, the same records pass: in the key's order, or in any
// order when asked so.
TEST_P(SelectInto, EveryCaseReadWhereTheRecordsAreGivesTheSameRecords) {
  make_source();
  TableHandle src;
  RecordHandle r;
  open("SRC", &src, &r);
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    const std::vector<EngineFilter> filters = filters_of(c);
    const FieldHandle shown[] = {kCode};
    for (bool any_order : {false, true}) {
      std::vector<std::string> seen;
      // The lambda captures nothing; the vector reaches it through the context pointer. It copies
      // the text by its given length, and returning 0 lets the visit go on to the next record.
      const EngineVisit keep = [](void* context, const EngineValue* values) -> short {
        static_cast<std::vector<std::string>*>(context)->emplace_back(values[0].text, values[0].length);
        return 0;
      };
      const short n = static_cast<short>(filters.size());
      ASSERT_EQ(any_order ? table_select_each_any_order(src, 1, shown, n, filters.data(), keep, &seen)
                          : table_select_each(src, 1, shown, n, filters.data(), keep, &seen),
                0);
      // Sorting by code restores key order, so one expected list serves both calls. The keyed call
      // is left unsorted because its order is part of the check.
      if (any_order) std::sort(seen.begin(), seen.end());
      EXPECT_EQ(seen, c.expected) << (any_order ? "any order" : "key order");
    }
  }
}

// SelectInto is a suite of its own, so its parameterised tests run only if it is instantiated
// here.
INSTANTIATE_TEST_SUITE_P(Backends, SelectInto, STOREDOC_BACKENDS);

// The range the server tests ten-digit equality by holds exactly the doubles
// that agree with the value: its ends do, the doubles next outside do not.
TEST(TenDigitBounds, HoldExactlyTheValuesThatAgree) {
  // Covers both signs, zero, the smallest positive double, values near the largest one, and
  // 9.9999999995, where rounding to ten digits borders on 10.
  for (double v : {3.3, -3.3, 1.0, 0.1, 1e-300, 123456789.5, 9.9999999995, 1e308, -1.7e308, 5e-324, 0.0}) {
    SCOPED_TRACE(v);
    double lo = 0, hi = 0;
    ASSERT_TRUE(engine_ten_digit_bounds(v, &lo, &hi));
    EXPECT_LE(lo, v);
    EXPECT_GE(hi, v);
    EXPECT_TRUE(engine_same_to_ten_digits(lo, v));
    EXPECT_TRUE(engine_same_to_ten_digits(hi, v));
    // The middle is taken from the difference because lo + hi would overflow near 1e308.
    EXPECT_TRUE(engine_same_to_ten_digits(lo + (hi - lo) / 2, v));
    // nextafter gives the adjacent double, so a bound even one step too narrow fails here.
    EXPECT_FALSE(engine_same_to_ten_digits(std::nextafter(lo, -HUGE_VAL), v));
    EXPECT_FALSE(engine_same_to_ten_digits(std::nextafter(hi, HUGE_VAL), v));
  }
  double lo = 0, hi = 0;
  // Infinity and NaN have no such range, and the function says so by returning false.
  EXPECT_FALSE(engine_ten_digit_bounds(HUGE_VAL, &lo, &hi));
  EXPECT_FALSE(engine_ten_digit_bounds(kBlank, &lo, &hi));
}

}  // namespace
