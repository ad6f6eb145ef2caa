// The computation of a statistics into RLTTABLE, on a few stock-out notes whose
// sums are worked out by hand below.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "stats/compute.h"
#include "stats/result_table.h"
#include "stats/row_sums.h"
#include "tests/stats/stats_tables.h"

namespace {

using Record = std::vector<std::string>;

// January 2026 is the statistics period, December 2025 the comparison.
const std::vector<Note> kNotes = {
    {"SP01", "龙井", "现金", 2026, 1, 5, 6, 900},    {"SP02", "藕粉", "赊销", 2026, 1, 10, 30, 450},
    {"SP01", "龙井", "月结", 2026, 1, 20, 4, 600},   {"SP03", "黄酒", "现金", 2026, 2, 3, 10, 180},
    {"SP04", "粽子", "现金", 2025, 12, 15, 50, 800}, {"SP02", "藕粉", "现金", 2025, 12, 20, 20, 300},
    {"XX99", "杂货", "赊销", 2026, 1, 25, 10, 70},
};

// January's quantities by the pay ways of the code table 24, every code listed.
const std::vector<Record> kJanuaryByPayWay = {
    {"现金", "6", "12%"}, {"赊销", "40", "80%"}, {"月结", "4", "8%"}, {"支票", "0", "0%"}, {"总    计", "50", "100%"}};

// Tests share result_, the tables built in SetUp and two readers of RLTTABLE: records() for its
// contents and result_types(), used for its field names and widths. A test typically sets up a
// period, runs compute_statistics and compares whole records, so a wrong order of rows fails as
// surely as a wrong sum.
class Computation : public StatsTablesTest {
 protected:
  void SetUp() override {
    StatsTablesTest::SetUp();
    // 支票 is a code that no note uses. It shows whether a grouping lists the codes themselves or
    // just the values met in the notes.
    make_table(24, {"PAYCODE"}, {"A10"}, {{A("现金")}, {A("赊销")}, {A("月结")}, {A("支票")}}, false);
    // Tests that need other notes call make_notes again, which replaces these.
    make_notes(kNotes);
  }
  // The period's end is given as the first day of the next month, the same form build_year_periods
  // produces.
  StatisticsSetup january(int16_t grouping) { return setup(grouping, day(2026, 1, 1), day(2026, 2, 1)); }
  // The totals record comes last in the result. count() gives -1 for a table that does not exist,
  // so the loop then does not run and the list is empty.
  std::vector<Record> records() {
    std::vector<Record> out;
    for (int32_t n = 1, total = count(kResultTable); n <= total; ++n) out.push_back(result_record(n));
    return out;
  }
  StatisticsResult result_;
};

// 龙井 has two notes in January, 6 + 4 = 10, and 10 of the total 50 is 20%. 杂货 keeps its row
// although its goods number XX99 is no goods, because this grouping takes the names from the notes
// themselves.
TEST_F(Computation, OwnValuesInOrderOfFirstOccurrenceOnlyWithASum) {
  StatisticsSetup s = january(kGoodName);
  ASSERT_EQ(0, compute_statistics(s, &result_));
  EXPECT_EQ((std::vector<std::string>{"GOODNAME A24", "OUTNUM0 A10", "Radio0 A6"}), result_types());
  // 黄酒 was sold in February only, 粽子 in December only: no rows.
  EXPECT_EQ((std::vector<Record>{
                {"龙井", "10", "20%"}, {"藕粉", "30", "60%"}, {"杂货", "10", "20%"}, {"总    计", "50", "100%"}}),
            records());
  // The totals record is not counted in row_count: RLTTABLE holds four records here, three of them
  // rows.
  EXPECT_EQ(3, result_.row_count);
  EXPECT_EQ(1, result_.result_created);
  EXPECT_STREQ("", result_.caption[0]);  // no comparison, no captions
}

// The eleven fields are the group, two sums and a share for January, the same three for December,
// then a change and its percentage for both counted fields: 1 + 3 + 3 + 4. The one share per
// period belongs to the first counted field: 藕粉 has 30 / 50 = 60% by quantity, while its money,
// 450 of 2020, would be about 22%.
TEST_F(Computation, TwoFieldsWithAComparisonGiveElevenFieldsAndKeepGroupsOfEitherPeriod) {
  StatisticsSetup s = january(kGoodName);
  s.counted_fields[1] = kOutSum;
  // extra_count is the number of counted fields after the first, so 1 makes counted_fields[1] take
  // part.
  s.extra_count = 1;
  add_comparison(&s, day(2025, 12, 1), day(2026, 1, 1));
  ASSERT_EQ(0, compute_statistics(s, &result_));
  // Percentages have six bytes. 20 / 70 fits as 28.57%, but with a minus sign the same figures
  // lose a digit and read -28.5%, cut and not rounded to -28.6%.
  EXPECT_EQ(
      (std::vector<std::string>{"GOODNAME A24", "OUTNUM0 A10", "OUTSUM0 A10", "Radio0 A6", "OUTNUM1 A10", "OUTSUM1 A10",
                                "Radio1 A6", "ChgNum0 A10", "ChgRadio0 A6", "ChgNum1 A10", "ChgRadio1 A6"}),
      result_types());
  // 粽子, sold in December only, is a row and counts in the comparison totals;
  // a comparison sum of 0 gives a change of 100%.
  EXPECT_EQ((std::vector<Record>{
                {"龙井", "10", "1500", "20%", "0", "0", "0%", "10", "100%", "1500", "100%"},
                {"藕粉", "30", "450", "60%", "20", "300", "28.57%", "10", "50%", "150", "50%"},
                {"粽子", "0", "0", "0%", "50", "800", "71.43%", "-50", "-100%", "-800", "-100%"},
                {"杂货", "10", "70", "20%", "0", "0", "0%", "10", "100%", "70", "100%"},
                {"总    计", "50", "2020", "100%", "70", "1100", "100%", "-20", "-28.5%", "920", "83.64%"},
            }),
            records());
}

TEST_F(Computation, GroupsWithSumsInTheComparisonPeriodOnly) {
  StatisticsSetup s = january(kGoodName);
  add_comparison(&s, day(2025, 12, 1), day(2026, 1, 1));
  // This overwrites January after the comparison was added; December stays the comparison. The
  // March total is 0, so the shares, that of the totals record included, must come out as 0%
  // without a division by zero.
  s.periods[0] = {day(2026, 3, 1), day(2026, 4, 1)};  // nothing sold in March
  ASSERT_EQ(0, compute_statistics(s, &result_));
  EXPECT_EQ((std::vector<Record>{{"藕粉", "0", "0%", "20", "28.57%", "-20", "-100%"},
                                 {"粽子", "0", "0%", "50", "71.43%", "-50", "-100%"},
                                 {"总    计", "0", "0%", "70", "100%", "-70", "-100%"}}),
            records());
}

// A period's rows, sums, totals and shares are the same with and without a
// comparison beside it: 饼干 (quantity 0) and 退货 (quantity -3.2) are rows of
// neither month, and 粽子 is shown for December only, its January figures not
// counted in January's totals.
TEST_F(Computation, APeriodsFiguresDoNotDependOnTheComparison) {
  // The added notes have money as well as quantities: 15, -40 and 200. Since the January total
  // must stay 2020 = 1500 + 450 + 70, a group that is left out by its quantity is left out of the
  // money total too.
  std::vector<Note> notes = kNotes;
  notes.push_back({"SP05", "饼干", "现金", 2026, 1, 8, 0, 15});
  notes.push_back({"SP06", "退货", "现金", 2026, 1, 9, -3.2, -40});
  notes.push_back({"SP04", "粽子", "现金", 2026, 1, 28, -2, 200});
  make_notes(notes);
  const DateValue jan = day(2026, 1, 1), feb = day(2026, 2, 1), dec = day(2025, 12, 1);
  struct Case {
    DateValue from, to, compare_from, compare_to;  // compare_from 0: no comparison
    std::vector<Record> expected;
  };
  // Rows follow the first occurrence in the notes as a whole, not within the period: December
  // alone lists 藕粉 before 粽子, though 粽子 has the earlier December note, because 藕粉 already occurs
  // in January. Changes in the totals record are taken between the two totals and not added up
  // from the rows: the money changes of January against December add up to 1500 + 150 - 600 + 70 =
  // 1120, but the totals give 2020 - 1100 = 920.
  const Case cases[] = {
      {jan,
       feb,
       0,
       0,
       {{"龙井", "10", "1500", "20%"},
        {"藕粉", "30", "450", "60%"},
        {"杂货", "10", "70", "20%"},
        {"总    计", "50", "2020", "100%"}}},
      {dec,
       jan,
       0,
       0,
       {{"藕粉", "20", "300", "28.57%"}, {"粽子", "50", "800", "71.43%"}, {"总    计", "70", "1100", "100%"}}},
      {jan,
       feb,
       dec,
       jan,
       {{"龙井", "10", "1500", "20%", "0", "0", "0%", "10", "100%", "1500", "100%"},
        {"藕粉", "30", "450", "60%", "20", "300", "28.57%", "10", "50%", "150", "50%"},
        {"粽子", "-2", "200", "-4%", "50", "800", "71.43%", "-52", "-104%", "-600", "-75%"},
        {"杂货", "10", "70", "20%", "0", "0", "0%", "10", "100%", "70", "100%"},
        {"总    计", "50", "2020", "100%", "70", "1100", "100%", "-20", "-28.5%", "920", "83.64%"}}},
      {dec,
       jan,
       jan,
       feb,
       {{"龙井", "0", "0", "0%", "10", "1500", "20%", "-10", "-100%", "-1500", "-100%"},
        {"藕粉", "20", "300", "28.57%", "30", "450", "60%", "-10", "-33.3%", "-150", "-33.3%"},
        {"粽子", "50", "800", "71.43%", "-2", "200", "-4%", "52", "-2600%", "600", "300%"},
        {"杂货", "0", "0", "0%", "10", "70", "20%", "-10", "-100%", "-70", "-100%"},
        {"总    计", "70", "1100", "100%", "50", "2020", "100%", "20", "40%", "-920", "-45.5%"}}},
  };
  for (const Case& c : cases) {
    StatisticsSetup s = setup(kGoodName, c.from, c.to);
    s.counted_fields[1] = kOutSum;
    s.extra_count = 1;
    if (c.compare_from) add_comparison(&s, c.compare_from, c.compare_to);
    // result_ serves four runs, so it is emptied before the next one.
    result_.clear();
    ASSERT_EQ(0, compute_statistics(s, &result_));
    EXPECT_EQ(c.expected, records()) << c.from << (c.compare_from ? " with a comparison" : "");
  }
}

// 支票 has no note but keeps its row of 0, unlike a group of own values. The rows stand in the order
// of the code table: 现金 6, 赊销 30 + 10 = 40, 月结 4.
TEST_F(Computation, ACodeTableGroupingListsEveryCode) {
  ASSERT_EQ(0, compute_statistics(january(kPayWay), &result_));
  EXPECT_EQ((std::vector<std::string>{"PAYWAY A10", "OUTNUM0 A10", "Radio0 A6"}), result_types());
  EXPECT_EQ(kJanuaryByPayWay, records());
}

TEST_F(Computation, ARelatedTableGroupingTakesItsValuesInItsOwnOrder) {
  // GOODSNO names field 1 of GOODS (SP03, SP01, SP02, SP04); XX99 is not a goods.
  StatisticsSetup s = setup(kGoodsNo, day(2026, 1, 1), day(2026, 3, 1));
  ASSERT_EQ(0, compute_statistics(s, &result_));
  EXPECT_EQ((std::vector<std::string>{"GOODSNO A8", "OUTNUM0 A10", "Radio0 A6"}), result_types());
  // The quantity of XX99, 10, is missing from the total as well: 10 + 10 + 30 = 50, not 60. SP04
  // is in GOODS but sold nothing in these two months, and a related table, unlike a code table,
  // gives no row for that.
  EXPECT_EQ((std::vector<Record>{
                {"SP03", "10", "20%"}, {"SP01", "10", "20%"}, {"SP02", "30", "60%"}, {"总    计", "50", "100%"}}),
            records());
}

TEST_F(Computation, ARelatedFieldThatIsACodeFieldListsEveryCode) {
  // PAYWAY names field C of GOODS, which is itself a field of the code table 24.
  schema_.reset();
  // The field dictionary is written anew so that PAYWAY leads to GOODS and PAYCODE, the field it
  // names there, leads on to table 24. Both steps have to be followed to reach the codes.
  make_engch({{"OUTNOTENO", "", 0, "", "出库单号"},
              {"GOODSNO", "", 0, "", "商品编号"},
              {"GOODNAME", "", 0, "", "品名"},
              {"PAYWAY", "X", kGoods, "CB", "付款方式"},
              {"OUTDATE", "", 0, "", "出库日期"},
              {"OUTNUM", "Y", 0, "", "出库数量"},
              {"OUTSUM", "", 0, "", "出库金额"},
              {"PAYCODE", "Z", 24, "", "代码"}});
  // GOODS holds a single record with 现金. Four rows can therefore come from table 24 alone; taking
  // the values found in GOODS would give one.
  make_table(kGoods, {"GOODSNO", "GOODNAME", "PAYCODE"}, {"A8", "A24", "A10"}, {{A("SP01"), A("龙井"), A("现金")}});
  make_notes(kNotes);
  ASSERT_EQ(0, compute_statistics(january(kPayWay), &result_));
  EXPECT_EQ(kJanuaryByPayWay, records());
}

// Periods as rows are kept even when both years have nothing, as in the second and third quarter.
// The first quarter adds the notes of January and February, 50 + 10 = 60, and includes XX99, since
// no goods are looked up here.
TEST_F(Computation, QuartersOfAYearAreTheRows) {
  StatisticsSetup s = january(kOutDate);
  s.period_count = 4;
  s.time_basis = 4;
  ASSERT_EQ(0, build_year_periods(2026, 4, s.periods, s.period_labels));
  // The comparison needs no labels of its own, because a row shows a quarter of 2026 beside the
  // same quarter of 2025 under one label.
  ASSERT_EQ(0, build_year_periods(2025, 4, s.comparison_periods, nullptr));
  s.comparison_basis = 4;
  ASSERT_EQ(0, compute_statistics(s, &result_));
  EXPECT_EQ("OUTDATE A10", result_types().at(0));
  // A change from 0 to 60 is 100%, but from 0 to 0 it is 0%. The totals give -10 / 70 =
  // -14.28...%, which fits in six bytes as -14.2%.
  EXPECT_EQ((std::vector<Record>{{"第1季度", "60", "100%", "0", "0%", "60", "100%"},
                                 {"第2季度", "0", "0%", "0", "0%", "0", "0%"},
                                 {"第3季度", "0", "0%", "0", "0%", "0", "0%"},
                                 {"第4季度", "0", "0%", "70", "100%", "-70", "-100%"},
                                 {"总    计", "60", "100%", "70", "100%", "-10", "-14.2%"}}),
            records());
}

TEST_F(Computation, TheSumsTellTheirProgressWithoutAWindow) {
  int told = 0;
  // The callback captures told by reference and is handed to both kinds of sums, so the expected
  // counts below run on: 1 after the groups, 2 after the periods.
  const SumsProgress count = [&told] { ++told; };
  StatisticsResult groups;
  ASSERT_EQ(0, group_rows_sum(january(kGoodName), &groups, count));
  EXPECT_EQ(3, groups.row_count);
  EXPECT_EQ(1, told);  // seven records: only the report after the last
  StatisticsSetup quarters = january(kOutDate);
  quarters.period_count = 4;
  ASSERT_EQ(0, build_year_periods(2026, 4, quarters.periods, quarters.period_labels));
  StatisticsResult periods;
  ASSERT_EQ(0, period_rows_sum(quarters, &periods, count));
  EXPECT_EQ(4, periods.row_count);
  EXPECT_EQ(2, told);
  // An empty function is a valid argument, so the sums have to check the callback before they call
  // it.
  EXPECT_EQ(0, group_rows_sum(january(kGoodName), &groups, {}));  // no one to tell
}

TEST_F(Computation, YearPeriodsRunFromFirstDayToFirstDay) {
  StatisticsPeriod months[12];
  char labels[12][kStatisticsLabelSize];
  // Neighbouring months share a date: the end of one is the start of the next, and the last end
  // lies in the following year. Code that uses these periods must treat the end as outside, or a
  // note on the first of a month would count twice.
  ASSERT_EQ(0, build_year_periods(2024, 12, months, labels));
  EXPECT_EQ(day(2024, 1, 1), months[0].start);
  EXPECT_EQ(day(2024, 3, 1), months[1].end);  // February of a leap year: 29 days
  EXPECT_EQ(months[1].end, months[2].start);
  EXPECT_EQ(day(2025, 1, 1), months[11].end);
  EXPECT_STREQ("第1月份", labels[0]);
  EXPECT_STREQ("第12月份", labels[11]);
}

TEST_F(Computation, SumsAreExactToTheCentAndLongTextsWidenTheirField) {
  // The row sums are 2500000.25 + 1234567.89 = 3734568.14 and 123456789.5, the longer of 11
  // characters. Their total 127191357.64 has 12, so it is the totals record that widens OUTSUM0
  // from A10 to A12.
  make_notes({{"SP01", "大额", "现金", 2026, 1, 2, 1, 2500000.25},
              {"SP01", "大额", "现金", 2026, 1, 3, 1, 1234567.89},
              {"SP02", "巨额", "现金", 2026, 1, 4, 1, 123456789.5}});
  StatisticsSetup s = january(kGoodName);
  s.counted_fields[0] = kOutSum;
  ASSERT_EQ(0, compute_statistics(s, &result_));
  EXPECT_EQ((std::vector<std::string>{"GOODNAME A24", "OUTSUM0 A12", "Radio0 A6"}), result_types());
  EXPECT_EQ(
      (std::vector<Record>{
          {"大额", "3734568.14", "2.936%"}, {"巨额", "123456789.5", "97.06%"}, {"总    计", "127191357.64", "100%"}}),
      records());
}

TEST_F(Computation, SumsThatAgreeButForRoundingShowNoChange) {
  // As doubles, 0.1 + 0.2 gives 0.30000000000000004, which is not equal to 0.3. Unless such a
  // remainder is treated as 0, the change column would show a tiny number in place of 0.
  make_notes({{"SP01", "龙井", "现金", 2026, 1, 2, 0.1, 0},
              {"SP01", "龙井", "现金", 2026, 1, 3, 0.2, 0},
              {"SP01", "龙井", "现金", 2025, 12, 3, 0.3, 0}});
  StatisticsSetup s = january(kGoodName);
  add_comparison(&s, day(2025, 12, 1), day(2026, 1, 1));
  ASSERT_EQ(0, compute_statistics(s, &result_));
  EXPECT_EQ((std::vector<Record>{{"龙井", "0.3", "100%", "0.3", "100%", "0", "0%"},
                                 {"总    计", "0.3", "100%", "0.3", "100%", "0", "0%"}}),
            records());
}

TEST_F(Computation, FiveHundredRowsFitAndTheFiveHundredAndFirstIsRefused) {
  for (int rows : {500, 501}) {
    std::vector<Note> notes;
    std::vector<std::string> names;
    // The names are complete before the next loop takes their c_str(): a vector that is still
    // growing may move its strings and leave earlier pointers dangling.
    for (int i = 0; i < rows; ++i) names.push_back("G" + std::to_string(i));
    for (int i = 0; i < rows; ++i) notes.push_back({"SP01", names[i].c_str(), "现金", 2026, 1, 9, 1, 1});
    make_notes(notes);
    // The round of 500 rows leaves a result table behind. It has to go before the round of 501, or
    // the count of -1 expected below could not show that the refused run wrote nothing.
    if (count(kResultTable) >= 0) {
      ASSERT_EQ(0, table_delete(table_name(kResultTable)));
    }
    ErrorBoxes boxes;
    int16_t failed = compute_statistics(january(kGoodName), &result_);
    if (rows == 500) {
      EXPECT_EQ(0, failed);
      // 500 rows and the totals record: the limit applies to the rows without the totals.
      EXPECT_EQ(501, count(kResultTable));
      EXPECT_TRUE(boxes.shown().empty());
    } else {
      EXPECT_EQ(1, failed);
      EXPECT_EQ(-1, count(kResultTable));  // no result table is written
      ASSERT_EQ(1u, boxes.shown().size());
      // find gives 0 when the message begins with this text; the rest of the message is left open.
      EXPECT_EQ(0u, boxes.shown()[0].find("错误 168")) << boxes.shown()[0];
      EXPECT_EQ(std::string(8, ' '), boxes.waits()[0]);  // the wait window is closed first
    }
  }
}

TEST_F(Computation, NoSelectedRecordsIsTheEnginesError) {
  // An empty selection is an error, whereas records that merely lie outside the period are not: a
  // grouping by codes then still gives its rows of 0.
  make_notes({});
  ErrorBoxes boxes;
  EXPECT_EQ(1, compute_statistics(january(kGoodName), &result_));
  ASSERT_EQ(1u, boxes.shown().size());
  EXPECT_EQ(0u, boxes.shown()[0].find("错误 105")) << boxes.shown()[0];
}

// The report line of RLTTABLE's fields: the row-number column, then per field an
// edge and a cell of its column width (text fields at least 8 bytes).
std::vector<size_t> report_edges(const std::vector<std::string>& types, size_t* width) {
  // Example: the types A24, A10 and A6 give edges at 6, 32 and 44. The cell of 24 bytes and its
  // edge of 2 lead from 6 to 32, the next 10 + 2 to 44, and A6 takes 8 + 2, so the closing edge
  // stands at 54 and the line is 56 bytes wide.
  std::vector<size_t> edges;
  size_t at = 6;
  for (const std::string& t : types) {
    edges.push_back(at);
    // The width is the number after the blank and the A, so "OUTNUM0 A10" gives 10. std::stoul
    // throws if a type has no such number.
    size_t w = std::stoul(t.substr(t.find(" A") + 2));
    at += 2 + std::max<size_t>(w, 8);
  }
  *width = at + 2;
  return edges;
}

TEST_F(Computation, TheCaptionsMeetTheReportColumnsBetweenTheGroups) {
  StatisticsSetup s = january(kGoodName);
  s.counted_fields[1] = kOutSum;
  s.extra_count = 1;
  add_comparison(&s, day(2025, 12, 1), day(2026, 1, 1));
  ASSERT_EQ(0, compute_statistics(s, &result_));
  size_t width = 0;
  // For these eleven fields the edges are 6, 32, 44, 56, 66, 78, 90, 100, 112, 122 and 134, and
  // the width is 146. The positions tested below can be checked against these.
  std::vector<size_t> edges = report_edges(result_types(), &width);
  std::string top = result_.caption[0], heads = result_.caption[1], rule = result_.caption[2];
  EXPECT_EQ(width, top.size());
  EXPECT_EQ(width, heads.size());
  EXPECT_EQ(width, rule.size());
  // Groups meet before the comparison sums, the changes and the second change.
  for (size_t field : {1u, 4u, 7u, 9u}) EXPECT_EQ("┳", top.substr(edges[field], 2)) << field;
  EXPECT_EQ("┓", top.substr(width - 2));
  // The separator has an edge at every column.
  for (size_t field = 1; field < edges.size(); ++field)
    EXPECT_TRUE(rule.substr(edges[field], 2) == "┳" || rule.substr(edges[field], 2) == "╋") << field;
  // These 8 bytes are the left edge, the 4 bytes of the row-number column and the edge of the
  // first field at 6, which is where report_edges starts.
  EXPECT_EQ("┣━━┳", rule.substr(0, 8));
  EXPECT_EQ("┫", rule.substr(width - 2));
  EXPECT_NE(std::string::npos, heads.find("本月  "));
  EXPECT_NE(std::string::npos, heads.find("上月  "));
  // The last group runs from 124 to 144, a sum of 10, an edge of 2 and a percentage of 8 bytes.
  // The title has 12 bytes, which leaves (20 - 12) / 2 = 4 before it.
  EXPECT_EQ(edges[9] + 2 + 4, heads.find("出库金额变化"));  // centred over its group
  // The first period's group lies between 34 and 66, 32 bytes wide, and (32 - 6) / 2 = 13 for the
  // 6 bytes of the text looked for.
  EXPECT_EQ(edges[1] + 2 + 13, heads.find("本月  "));
}

TEST_F(Computation, WidenedSumsWidenTheCaptions) {
  make_notes({{"SP01", "巨额", "现金", 2026, 1, 4, 1, 123456789.5}, {"SP01", "巨额", "现金", 2025, 12, 4, 1, 5}});
  StatisticsSetup s = january(kGoodName);
  s.counted_fields[0] = kOutSum;
  add_comparison(&s, day(2025, 12, 1), day(2026, 1, 1));
  ASSERT_EQ(0, compute_statistics(s, &result_));
  size_t width = 0;
  std::vector<size_t> edges = report_edges(result_types(), &width);
  EXPECT_EQ("OUTSUM0 A11", result_types().at(1));
  EXPECT_EQ(width, std::string(result_.caption[0]).size());
  // The comparison's group starts at 55 now, where a sum of A10 would put it at 54. The captions
  // therefore have to be laid out after the final widths of the fields are known.
  EXPECT_EQ("┳", std::string(result_.caption[0]).substr(edges[3], 2));
}

// The selected records read where they are (the notes table and a filter)
// give the very result of the same records copied into TMPTABLE first.
TEST_F(Computation, RecordsReadWhereTheyAreGiveTheResultOfTmpTable) {
  // The last has no note in its period: every code a row of nothing.
  std::vector<StatisticsSetup> setups = {january(kGoodName), january(kGoodsNo), january(kPayWay),
                                         setup(kPayWay, day(2030, 1, 1), day(2030, 2, 1))};
  StatisticsSetup two = january(kGoodName);
  two.counted_fields[1] = kOutSum;
  two.extra_count = 1;
  add_comparison(&two, day(2025, 12, 1), day(2026, 1, 1));
  setups.push_back(two);
  StatisticsSetup months = january(kOutDate);
  months.period_count = 12;
  ASSERT_EQ(0, build_year_periods(2026, 12, months.periods, months.period_labels));
  setups.push_back(months);
  // filter.parts points to this local, so it has to live as long as the filter is used.
  EngineFilterPart more_than_five;
  more_than_five.test = '>';
  more_than_five.number = 5;
  EngineFilter filter;
  filter.field = kOutNum;
  filter.part_count = 1;
  filter.parts = &more_than_five;
  // The unfiltered round must come first, because the filtered one empties TMPTABLE and leaves
  // just the passing records in it.
  for (bool filtered : {false, true}) {
    for (size_t i = 0; i < setups.size(); ++i) {
      SCOPED_TRACE("setup " + std::to_string(i) + (filtered ? ", filtered" : ""));
      // Working on a copy keeps selected_table unset in setups, so that the first run of the next
      // round reads TMPTABLE again.
      StatisticsSetup s = setups[i];
      TableHandle notes = 0;
      ASSERT_EQ(0, table_open(table_name(kStockOut), &notes, 0, 0));
      if (filtered) {
        // TMPTABLE as the query fills it: every field of the records that pass.
        ASSERT_EQ(0, table_empty(table_name(kTmpTable)));
        const FieldHandle all[] = {1, 2, 3, 4, 5, 6, 7};
        ASSERT_EQ(0, table_select_into(notes, table_name(kTmpTable), 7, all, 1, &filter, 0, nullptr, nullptr));
      }
      ASSERT_EQ(0, compute_statistics(s, &result_));
      const std::vector<Record> copied = records();
      s.selected_table = notes;
      s.selected_filters = filtered ? &filter : nullptr;
      s.selected_filter_count = filtered ? 1 : 0;
      // Emptying result_ keeps the second run from leaning on anything the first one left there.
      result_ = StatisticsResult{};
      ASSERT_EQ(0, compute_statistics(s, &result_));
      EXPECT_EQ(copied, records());
      // Two empty results would also be equal. More than one record means at least one row besides
      // the totals.
      EXPECT_GT(copied.size(), 1u);
      ASSERT_EQ(0, table_close(notes));
    }
  }
}

TEST_F(Computation, NoRecordPassingWhereTheyAreIsTheEnginesError) {
  EngineFilterPart none;
  // None of the notes has a negative quantity, so the filter passes nothing although the table is
  // full. The error must be the same as for an empty TMPTABLE.
  none.test = '<';
  none.number = 0;
  EngineFilter filter;
  filter.field = kOutNum;
  filter.part_count = 1;
  filter.parts = &none;
  StatisticsSetup s = january(kGoodName);
  TableHandle notes = 0;
  ASSERT_EQ(0, table_open(table_name(kStockOut), &notes, 0, 0));
  s.selected_table = notes;
  s.selected_filters = &filter;
  s.selected_filter_count = 1;
  ErrorBoxes boxes;
  EXPECT_EQ(1, compute_statistics(s, &result_));
  ASSERT_EQ(1u, boxes.shown().size());
  EXPECT_EQ(0u, boxes.shown()[0].find("错误 105")) << boxes.shown()[0];
  table_close(notes);
}

}  // namespace

namespace {

// Sums read where the records are come out as the notes added in the order of
// their key, whatever order the file holds them in.
TEST_F(Computation, SumsWhereTheRecordsAreFollowTheKeyNotTheFile) {
  struct Case {
    const char* what;
    // The first two sets give another sum when added backwards: 1e16 + 1 + 1 stays 1e16, as each 1
    // is lost in rounding, while 1 + 1 + 1e16 is 1e16 + 2. The third gives 45 in either order.
    std::vector<double> quantities;  // in the order of the key
  } cases[] = {
      {"fractions", {0.1, 0.2, 0.3}},
      {"whole numbers beyond what a double holds exactly", {1e16, 1, 1}},
      {"whole numbers", {7, -2, 40}},
  };
  const std::vector<std::string> names = {"OUTNOTENO", "GOODSNO", "GOODNAME", "PAYWAY", "OUTDATE", "OUTNUM", "OUTSUM"};
  const std::vector<std::string> types = {"A10", "A8", "A24", "A10", "D", "N", "N"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::vector<Cell>> rows;
    double in_key_order = 0;
    for (size_t i = 0; i < c.quantities.size(); ++i) in_key_order += c.quantities[i];
    // Written last key first: the file's order is the key's backwards.
    for (size_t i = c.quantities.size(); i-- > 0;) {
      // One digit is appended, so the keys sort like the numbers for up to ten quantities.
      const std::string no = "CK00000" + std::to_string(i);
      rows.push_back({A(no), A("SP01"), A("龙井"), A("现金"), D(2026, 1, 5), N(c.quantities[i]), N(1)});
    }
    schema_.reset();  // closes the notes before they are made again
    make_table(kStockOut, names, types, rows);
    // The schema is opened again on the table just made, since the computation below works with
    // the new notes.
    schema_ = std::make_unique<TableSchema>(kStockOut);
    ASSERT_EQ(0, schema_->schema_open_full());
    TableHandle notes = 0;
    ASSERT_EQ(0, table_open(table_name(kStockOut), &notes, 0, 0));
    StatisticsSetup months = january(kOutDate);
    months.period_count = 12;
    ASSERT_EQ(0, build_year_periods(2026, 12, months.periods, months.period_labels));
    // The row of the notes: of their goods, their way of payment, January.
    const std::pair<StatisticsSetup, std::string> setups[] = {
        {january(kGoodsNo), "SP01"}, {january(kPayWay), "现金"}, {months, "第1月份"}};
    // Related table, code table and periods are three ways of finding a note's row, and the order
    // of adding is checked for all three.
    for (const auto& [each, label] : setups) {
      StatisticsSetup s = each;
      s.selected_table = notes;
      result_ = StatisticsResult{};
      ASSERT_EQ(0, compute_statistics(s, &result_));
      int row = -1;
      for (int i = 0; i < result_.row_count; ++i)
        if (label == result_.row_labels[i]) row = i;
      ASSERT_GE(row, 0) << label;
      // The comparison is exact on purpose: the two orders of 0.1, 0.2 and 0.3 differ just in the
      // last bits, which a tolerance would hide.
      EXPECT_EQ(result_.sums[0][row], in_key_order) << label;
    }
    // The handle is closed before the next round makes the table again.
    ASSERT_EQ(0, table_close(notes));
  }
}

}  // namespace
