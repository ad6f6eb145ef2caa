// The ends of statistics periods and the date text of the prompts.
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "stats/period_end.h"

namespace {

DateValue day(int y, int m, int d) {
  DateValue v = 0;
  EXPECT_EQ(0, date_encode(static_cast<short>(m), static_cast<short>(d), static_cast<short>(y), &v));
  return v;
}

struct Case {
  int16_t basis;
  int y, m, d;     // start
  int ey, em, ed;  // end (exclusive)
};

TEST(PeriodEnd, EachBasisFromItsStart) {
  const Case cases[] = {
      {0, 2026, 12, 31, 2027, 1, 1},   {1, 2026, 2, 25, 2026, 3, 4},
      {2, 2026, 1, 20, 2026, 2, 5},  // after the 15th of a month of 31 days: 16 days
      {2, 2026, 1, 10, 2026, 1, 25},   {2, 2026, 4, 20, 2026, 5, 5},
      {2, 2026, 2, 20, 2026, 3, 7},  // February counts as a month of 30 days, as ever
      {3, 2026, 11, 15, 2026, 12, 15}, {3, 2026, 12, 15, 2027, 1, 15},
      {3, 2026, 1, 31, 2026, 2, 28},  // no 31 February: its last day
      {3, 2024, 1, 31, 2024, 2, 29},   {4, 2026, 3, 31, 2026, 6, 30},
      {4, 2026, 11, 30, 2027, 2, 28},  {5, 2026, 8, 31, 2027, 2, 28},
      {5, 2026, 7, 1, 2027, 1, 1},     {6, 2026, 10, 10, 2027, 10, 10},
      {6, 2024, 2, 29, 2025, 2, 28},
  };
  for (const Case& c : cases) {
    DateValue end = 0;
    ASSERT_EQ(0, period_end(c.basis, day(c.y, c.m, c.d), &end)) << c.basis << " " << c.m << "/" << c.d;
    EXPECT_EQ(day(c.ey, c.em, c.ed), end) << c.basis << " from " << c.y << "." << c.m << "." << c.d;
  }
  DateValue end = 0;
  EXPECT_EQ(33, period_end(7, day(2026, 1, 1), &end));
}

TEST(PeriodEnd, DateTextsAreReadFromTheirDigitPositions) {
  DateValue v = 0;
  ASSERT_EQ(0, date_from_text("2026.01.20", &v));
  EXPECT_EQ(day(2026, 1, 20), v);
  ASSERT_EQ(0, date_from_text("1990.12.01", &v));
  EXPECT_EQ(day(1990, 12, 1), v);
  EXPECT_EQ(73, date_from_text("2026.02.30", &v));  // the engine's date error
  EXPECT_EQ(73, date_from_text("2026.1", &v));
}

}  // namespace
