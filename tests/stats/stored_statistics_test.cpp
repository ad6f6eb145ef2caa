// The parameters of a named statistics as STACOND keeps them.
#include <gtest/gtest.h>

#include <string>

#include "stats/statistics_parameters.h"

namespace {

TEST(StoredStatistics, EveryValueIsTheLetterAPlusIt) {
  StoredParameters p;
  p.grouping_field = 2;
  p.time_basis = 3;
  p.comparison_basis = 3;
  p.extra_count = 1;
  p.counted_fields[0] = 6;
  p.counted_fields[1] = 7;
  p.result_columns = 11;
  p.time_field = 9;
  p.date_field_count = 2;
  p.period_count = 0;
  StoredTexts t = encode_stored_statistics(p);
  // Grouping field 2, time basis 3 and comparison basis 3 become C, D and D.
  EXPECT_EQ("CDD", std::string(t.grouping));
  // The extra count comes first, then both counted fields and the result columns: 1, 6, 7 and 11
  // give B, G, H and L.
  EXPECT_EQ("BGHL", std::string(t.counted));
  // Time field 9, two date fields and no period count: J, C and A.
  EXPECT_EQ("JCA", std::string(t.time));
  StoredParameters back;
  ASSERT_TRUE(decode_stored_statistics(t.grouping, t.counted, t.time, &back));
  EXPECT_EQ(6, back.counted_fields[0]);
  EXPECT_EQ(11, back.result_columns);
  EXPECT_EQ(2, back.date_field_count);
  EXPECT_EQ(3, back.comparison_basis);
}

TEST(StoredStatistics, UnsetFieldsAndNoComparisonSurviveTheRoundTrip) {
  StoredParameters p;  // one counted field, no date fields: -1 and 7
  p.grouping_field = 1;
  p.counted_fields[0] = 4;
  p.result_columns = 3;
  StoredTexts t = encode_stored_statistics(p);
  EXPECT_EQ("BHH", std::string(t.grouping));
  // An unset field is -1, and the character just before A is @, so 0, 4, -1 and 3 read AE@D.
  EXPECT_EQ("AE@D", std::string(t.counted));
  EXPECT_EQ("@AA", std::string(t.time));
  StoredParameters back;
  ASSERT_TRUE(decode_stored_statistics(t.grouping, t.counted, t.time, &back));
  EXPECT_EQ(-1, back.counted_fields[1]);
  EXPECT_EQ(-1, back.time_field);
  EXPECT_EQ(7, back.comparison_basis);
  // Two letters where three are needed: the decoder refuses the text.
  EXPECT_FALSE(decode_stored_statistics("BH", t.counted, t.time, &back));
  EXPECT_EQ(-1, back.time_field);  // left as it was
}

TEST(StoredStatistics, TheTimeBasisTextFollowsFromTheStoredValues) {
  // The first argument is the stored period count, the second the time basis. With a count the
  // text names a year split into months or quarters; with 0 only the basis decides, and basis 7
  // gives an empty text.
  EXPECT_STREQ("按每年度月份统计", time_basis_text(12, 3));
  EXPECT_STREQ("按每年度季度统计", time_basis_text(4, 4));
  EXPECT_STREQ("按每半月统计", time_basis_text(0, 2));
  EXPECT_STREQ("按每年  统计", time_basis_text(0, 6));
  EXPECT_STREQ("", time_basis_text(0, 7));
}

}  // namespace
