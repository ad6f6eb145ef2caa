#include "accessories/lunar.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LunarCase {
  int year, month, day;  // Gregorian
  int lunar_year, lunar_month, lunar_day;
  bool leap;
};

// Well-known dates: Spring Festivals, leap months, and the ends of the table.
TEST(Lunar, KnownDates) {
  const LunarCase cases[] = {
      {1900, 1, 31, 1900, 1, 1, false},    // the first day of the table
      {2000, 2, 5, 2000, 1, 1, false},     // Spring Festival 2000
      {2026, 2, 17, 2026, 1, 1, false},    // Spring Festival 2026
      {2026, 2, 16, 2025, 12, 29, false},  // its eve, the 29th of a short twelfth month
      {1997, 2, 7, 1997, 1, 1, false},    {2023, 3, 22, 2023, 2, 1, true},  // leap second month of 2023
      {2020, 5, 23, 2020, 4, 1, true},                                      // leap fourth month of 2020
      {2033, 12, 22, 2033, 11, 1, true},                                    // the leap eleventh month of 2033
      {2024, 9, 17, 2024, 8, 15, false},                                    // Mid-Autumn 2024
      {2100, 2, 9, 2100, 1, 1, false},
  };
  for (const LunarCase& c : cases) {
    LunarDate d;
    ASSERT_TRUE(lunar_date(c.year, c.month, c.day, &d)) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(c.lunar_year, d.year) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(c.lunar_month, d.month) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(c.lunar_day, d.day) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(c.leap, d.leap) << c.year << "-" << c.month << "-" << c.day;
  }
  LunarDate d;
  EXPECT_FALSE(lunar_date(1900, 1, 30, &d));  // before the table
  EXPECT_TRUE(lunar_date(2100, 12, 31, &d));
}

// Each year of the table begins where the months of the year before end.
TEST(Lunar, YearsFollowOneAnother) {
  for (int i = 0; i + 1 < kLunarYearCount; ++i) {
    const LunarYearEntry& y = kLunarYears[i];
    ASSERT_LE(y.leap_month, 12) << 1900 + i;
    int months = y.leap_month ? 13 : 12;
    EXPECT_EQ(0, y.long_months >> months) << 1900 + i;
    int days = 0;
    for (int m = 0; m < months; ++m) days += (y.long_months >> m) & 1 ? 30 : 29;
    EXPECT_EQ(kLunarYears[i + 1].first_day, y.first_day + days) << 1900 + i;
    EXPECT_GE(days, 353) << 1900 + i;
    EXPECT_LE(days, 385) << 1900 + i;
  }
}

TEST(Lunar, SolarTerms) {
  struct {
    int year, month, day;
    const char* name;
  } cases[] = {{1900, 1, 6, "小寒"},   {2000, 3, 20, "春分"},  {2026, 2, 4, "立春"}, {2026, 4, 5, "清明"},
               {2026, 12, 22, "冬至"}, {2024, 12, 21, "冬至"}, {2025, 6, 21, "夏至"}};
  for (const auto& c : cases) {
    int term = solar_term_on(c.year, c.month, c.day);
    ASSERT_GE(term, 0) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_STREQ(c.name, solar_term_name(term));
  }
  EXPECT_EQ(-1, solar_term_on(2026, 2, 5));
  EXPECT_EQ(0, solar_term_day(1899, 0));
  // Two terms every month, the first in its first half.
  for (int y = kLunarFirstYear; y <= kLunarLastYear; ++y) {
    for (int k = 0; k < 24; k += 2) {
      EXPECT_GE(solar_term_day(y, k), 3) << y << " " << k;
      EXPECT_LE(solar_term_day(y, k), 9) << y << " " << k;
      EXPECT_GE(solar_term_day(y, k + 1), 18) << y << " " << k + 1;
      EXPECT_LE(solar_term_day(y, k + 1), 24) << y << " " << k + 1;
    }
  }
}

TEST(Lunar, WeekdaysAndNames) {
  EXPECT_EQ(1, weekday_of(1900, 1, 1));  // a Monday
  EXPECT_EQ(6, weekday_of(2000, 1, 1));
  EXPECT_EQ(2, weekday_of(2026, 2, 17));
  EXPECT_EQ(3, weekday_of(1995, 3, 8));
  EXPECT_EQ(29, days_in_month(2000, 2));
  EXPECT_EQ(28, days_in_month(1900, 2));
  EXPECT_EQ(28, days_in_month(2100, 2));
  char name[24];
  lunar_year_name(2026, name, sizeof name);
  EXPECT_STREQ("丙午年【马】", name);
  lunar_year_name(1900, name, sizeof name);
  EXPECT_STREQ("庚子年【鼠】", name);
  lunar_year_name(1997, name, sizeof name);
  EXPECT_STREQ("丁丑年【牛】", name);
  EXPECT_STREQ("闰四", lunar_month_name(4, true));
  EXPECT_STREQ("腊月", lunar_month_name(12, false));
  EXPECT_STREQ("廿九", lunar_day_name(29));
}

}  // namespace
