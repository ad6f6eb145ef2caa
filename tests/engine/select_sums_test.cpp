// table_select_sums: the sums by group of the records that pass a filter, the
// very doubles of adding them record by record in the table's order, on table
// files and on the server (where the order of the additions is its own unless
// it must not be).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/engine/engine_fixture.h"

namespace {

const double kBlank = std::nan("");

struct Row {
  const char* code;
  const char* group;  // nullptr: blank
  double amount;      // kBlank: blank
  DateValue day;      // kEngineBlankDate: blank
};

enum : FieldHandle { kCode = 1, kGroup = 2, kAmount = 3, kDay = 4 };

// Each set of amounts comes appended out of the key's order.
struct Amounts {
  const char* what;
  std::vector<Row> rows;
};

std::vector<Amounts> amount_sets() {
  return {
      {"whole numbers",
       {{"K05", "\xB0\xA1", 7, 10},
        {"K01", "b", 3, 20},
        {"K03", "\xB0\xA1", -2, 30},
        {"K02", nullptr, 5, 10},
        {"K04", "b", kBlank, kEngineBlankDate},
        {"K06", "", 1e15, 40}}},
      // (0.1 + 0.2) + 0.3 and (0.3 + 0.2) + 0.1 are two doubles.
      {"fractions whose sum depends on the order",
       {{"K03", "a", 0.3, 10},
        {"K02", "a", 0.2, 10},
        {"K01", "a", 0.1, 10},
        {"K06", "b", 0.7, 20},
        {"K05", "b", 1e16, 20},
        {"K04", "b", -1e16, 20}}},
      {"sums beyond the doubles",
       {{"K02", "a", 1e308, 10}, {"K01", "a", 1e308, 10}, {"K03", "b", -1e308, 10}, {"K04", "b", 1, 10}}},
  };
}

// What a reader adding record by record in the key's order gets.
struct Expected {
  std::vector<std::string> groups;  // in order of first record
  std::map<std::string, std::vector<double>> sums;
};

Expected add_by_hand(std::vector<Row> rows, const std::vector<EngineSum>& asked, bool grouped,
                     bool (*passes)(const Row&)) {
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return std::strcmp(a.code, b.code) < 0; });
  Expected e;
  for (const Row& r : rows) {
    if (passes && !passes(r)) continue;
    const std::string g = grouped && r.group ? r.group : "";
    if (!e.sums.count(g)) {
      e.groups.push_back(g);
      e.sums[g].assign(asked.size(), 0.0);
    }
    for (size_t k = 0; k < asked.size(); ++k) {
      if (asked[k].date_field && (r.day < asked[k].from || r.day > asked[k].to)) continue;
      if (!std::isnan(r.amount)) e.sums[g][k] += r.amount;
    }
  }
  return e;
}

class SelectSums : public EngineTest {
 protected:
  void make_source(const std::vector<Row>& rows) {
    const char* names[] = {"Code", "Group", "Amount", "Day"};
    const char* types[] = {"A4", "A12", "N", "D"};
    ASSERT_EQ(table_create_keyed(name("SRC").c_str(), 4, names, types, 1), 0);
    TableHandle t;
    RecordHandle r;
    open("SRC", &t, &r);
    for (const Row& row : rows) {
      ASSERT_EQ(recbuf_empty(r), 0);
      ASSERT_EQ(put_alpha(r, kCode, row.code), 0);
      if (row.group) {
        ASSERT_EQ(put_alpha(r, kGroup, row.group), 0);
      }
      ASSERT_EQ(put_double(r, kAmount, row.amount), 0);
      ASSERT_EQ(put_date(r, kDay, row.day), 0);
      ASSERT_EQ(record_append(t, r), 0);
    }
    ASSERT_EQ(table_close(t), 0);
  }

  struct Got {
    std::vector<std::string> groups;
    std::map<std::string, std::vector<double>> sums;
    size_t count = 0;
  };
  short sums_of(TableHandle t, FieldHandle group, bool in_order, const std::vector<EngineSum>& asked,
                const std::vector<EngineFilter>& filters, Got* got) {
    got->count = asked.size();
    EngineSumsRequest q;
    q.group_field = group;
    q.groups_in_order = in_order;
    q.sum_count = static_cast<short>(asked.size());
    q.sums = asked.data();
    q.filter_count = static_cast<short>(filters.size());
    q.filters = filters.data();
    q.context = got;
    q.visit = [](void* context, const EngineValue& g, const double* sums) -> short {
      Got& out = *static_cast<Got*>(context);
      const std::string text(g.text, g.length);
      out.groups.push_back(text);
      out.sums[text].assign(sums, sums + out.count);
      return 0;
    };
    return table_select_sums(t, q);
  }
};

// A filter on the group field: it contains part (a 'c' test).
EngineFilter group_contains(EngineFilterPart* part, const char* text) {
  part->test = 'c';
  part->text = text;
  EngineFilter f;
  f.field = kGroup;
  f.part_count = 1;
  f.parts = part;
  return f;
}

std::vector<EngineSum> sums_asked() {
  return {EngineSum{kAmount, 0, 0, 0}, EngineSum{kAmount, kDay, 10, 20}, EngineSum{kAmount, kDay, 25, 100}};
}

void expect_same(const std::vector<double>& got, const std::vector<double>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (size_t k = 0; k < got.size(); ++k) {
    // Bit for bit: the same double, and never -0 for a +0.
    EXPECT_TRUE(std::memcmp(&got[k], &expected[k], sizeof(double)) == 0 ||
                (std::isnan(got[k]) && std::isnan(expected[k])))
        << "sum " << k << ": " << got[k] << " against " << expected[k];
  }
}

TEST_P(SelectSums, TheSumsAreThoseOfAddingRecordByRecordInTheTablesOrder) {
  for (const Amounts& set : amount_sets()) {
    SCOPED_TRACE(set.what);
    make_source(set.rows);
    TableHandle t;
    RecordHandle r;
    open("SRC", &t, &r);
    const std::vector<EngineSum> asked = sums_asked();
    for (bool grouped : {true, false})
      for (bool in_order : {true, false}) {
        SCOPED_TRACE(std::string(grouped ? "by group" : "one group") + (in_order ? ", in order" : ""));
        Got got;
        ASSERT_EQ(sums_of(t, grouped ? kGroup : 0, in_order, asked, {}, &got), 0);
        const Expected e = add_by_hand(set.rows, asked, grouped, nullptr);
        if (in_order) {
          EXPECT_EQ(got.groups, e.groups);
        } else {
          std::vector<std::string> a = got.groups, b = e.groups;
          std::sort(a.begin(), a.end());
          std::sort(b.begin(), b.end());
          EXPECT_EQ(a, b);
        }
        for (const std::string& g : e.groups) {
          SCOPED_TRACE("group '" + g + "'");
          expect_same(got.sums[g], e.sums.at(g));
        }
        EXPECT_EQ(current_code(t, r), "K01");  // the cursor on the first record
      }
    ASSERT_EQ(table_close(t), 0);
    ASSERT_EQ(table_delete(name("SRC").c_str()), 0);
  }
}

TEST_P(SelectSums, OnlyTheRecordsThatPassTheFilterCount) {
  make_source(amount_sets()[0].rows);
  TableHandle t;
  RecordHandle r;
  open("SRC", &t, &r);
  // A double-byte part found only where a character starts, or the day in a range.
  EngineFilterPart part;
  const EngineFilter by_text = group_contains(&part, "\xA1");  // inside the character B0A1: no match
  Got got;
  ASSERT_EQ(sums_of(t, kGroup, true, sums_asked(), {by_text}, &got), 0);
  EXPECT_TRUE(got.groups.empty());
  EngineFilter by_day;
  by_day.field = kDay;
  by_day.from = 15;
  by_day.to = 35;
  got = Got{};
  ASSERT_EQ(sums_of(t, kGroup, true, sums_asked(), {by_day}, &got), 0);
  const Expected e = add_by_hand(amount_sets()[0].rows, sums_asked(), true,
                                 [](const Row& row) { return row.day >= 15 && row.day <= 35; });
  EXPECT_EQ(got.groups, e.groups);
  for (const std::string& g : e.groups) expect_same(got.sums[g], e.sums.at(g));
  ASSERT_EQ(table_close(t), 0);
}

// A double-byte part is found where a character starts, wherever the value
// holds it first: at the start, at an even place of double-byte characters,
// after single bytes, or only after a first find across two characters.
TEST_P(SelectSums, ADoubleBytePartIsFoundOnlyWhereACharacterStarts) {
  make_source({{"K01", "\xB0\xA1\xB0\xC1\xA1\xB0", 1, 1},
               {"K02", "\xB0\xA1\xB0\xA1", 2, 1},
               {"K03", "x\xA1\xB0", 3, 1},
               {"K04", "\xA1\xB0\xC1", 4, 1},
               {"K05", "\xC1\xA1\xB0", 5, 1},
               {"K06", "\xB0\xC1\xA1\xB0", 6, 1}});
  TableHandle t;
  RecordHandle r;
  open("SRC", &t, &r);
  EngineFilterPart part;
  const EngineFilter by_text = group_contains(&part, "\xA1\xB0");
  Got got;
  ASSERT_EQ(sums_of(t, kGroup, true, {EngineSum{kAmount, 0, 0, 0}}, {by_text}, &got), 0);
  EXPECT_EQ(got.groups,
            (std::vector<std::string>{"\xB0\xA1\xB0\xC1\xA1\xB0", "x\xA1\xB0", "\xA1\xB0\xC1", "\xB0\xC1\xA1\xB0"}));
  ASSERT_EQ(table_close(t), 0);
}

TEST_P(SelectSums, AGroupFieldOrSumOfAnotherTypeIsRefused) {
  make_source(amount_sets()[0].rows);
  TableHandle t;
  RecordHandle r;
  open("SRC", &t, &r);
  Got got;
  EXPECT_EQ(sums_of(t, kAmount, false, sums_asked(), {}, &got), kEngineTypeMismatch);
  EXPECT_EQ(sums_of(t, kGroup, false, {EngineSum{kDay, 0, 0, 0}}, {}, &got), kEngineTypeMismatch);
  EXPECT_EQ(sums_of(t, kGroup, false, {EngineSum{kAmount, kGroup, 0, 0}}, {}, &got), kEngineTypeMismatch);
  EXPECT_EQ(sums_of(t, 9, false, sums_asked(), {}, &got), kEngineBadFieldHandle);
  ASSERT_EQ(table_close(t), 0);
}

// A value stored on the server with a NUL in it (as a copied table file may
// hold) is read up to the NUL, by the filter and by the groups alike.
TEST_P(SelectSums, AServerValueIsReadUpToItsNul) {
  if (!server()) GTEST_SKIP() << "the server's own values";
  make_source(amount_sets()[0].rows);
  ASSERT_EQ(database_->query("UPDATE \"ROOT\".\"SRC\" SET f2 = '\\x6200b0a1'::bytea WHERE f1 = 'K01'::bytea"), "");
  TableHandle t;
  RecordHandle r;
  open("SRC", &t, &r);
  EngineFilterPart part;
  const EngineFilter by_text = group_contains(&part, "\xB0\xA1");
  Got got;
  ASSERT_EQ(sums_of(t, kGroup, true, sums_asked(), {by_text}, &got), 0);
  EXPECT_EQ(got.groups, std::vector<std::string>{"\xB0\xA1"});  // K03 and K05, not K01
  expect_same(got.sums["\xB0\xA1"], {5, 7, -2});
  got = Got{};
  ASSERT_EQ(sums_of(t, kGroup, true, sums_asked(), {}, &got), 0);
  EXPECT_EQ(got.groups, (std::vector<std::string>{"b", "", "\xB0\xA1"}));
  ASSERT_EQ(table_close(t), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, SelectSums, STOREDOC_BACKENDS);

}  // namespace
