/*
 * Converts Gregorian dates to lunar ones and names the results. Dates are first turned into a day
 * count from 1 January 1900, the same scale on which the table gives the start of each lunar year;
 * the rest is a walk through that year's months. Solar terms come straight from their own table.
 * Arguments out of range give 0, -1, false or blanks rather than a read outside the arrays.
 */
#include "accessories/lunar.h"

#include <cstdio>

namespace {

const char* const kTermNames[24] = {"小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明", "谷雨",
                                    "立夏", "小满", "芒种", "夏至", "小暑", "大暑", "立秋", "处暑",
                                    "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至"};
const char* const kDayNames[30] = {"初一", "初二", "初三", "初四", "初五", "初六", "初七", "初八", "初九", "初十",
                                   "十一", "十二", "十三", "十四", "十五", "十六", "十七", "十八", "十九", "二十",
                                   "廿一", "廿二", "廿三", "廿四", "廿五", "廿六", "廿七", "廿八", "廿九", "三十"};
const char* const kMonthNames[12] = {"正月", "二月", "三月", "四月", "五月", "六月",
                                     "七月", "八月", "九月", "十月", "冬月", "腊月"};
const char* const kLeapMonthNames[12] = {"闰正", "闰二", "闰三", "闰四", "闰五", "闰六",
                                         "闰七", "闰八", "闰九", "闰十", "闰冬", "闰腊"};
const char* const kStems[10] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
const char* const kBranches[12] = {"子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥"};
const char* const kAnimals[12] = {"鼠", "牛", "虎", "兔", "龙", "蛇", "马", "羊", "猴", "鸡", "狗", "猪"};

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int months_in(const LunarYearEntry& entry) { return entry.leap_month ? 13 : 12; }

// i is the place in the year, not the month's number: after a leap month the two differ by one.
int month_length(const LunarYearEntry& entry, int i) { return (entry.long_months >> i) & 1 ? 30 : 29; }

}  // namespace

int days_in_month(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

int32_t days_from_1900(int year, int month, int day) {
  // Days from 1 March of year 0 (proleptic Gregorian), so that the leap day ends a year.
  auto civil = [](int y, int m, int d) {
    // January and February count as the end of the year before, so a leap day comes last and does
    // not shift the months that follow.
    y -= m <= 2;
    // Division in C++ rounds towards zero; the 399 makes it round down for negative years.
    int era = (y >= 0 ? y : y - 399) / 400;
    int yoe = y - era * 400;
    // Gives the days before the month, counted from March: 0 for March, 31 for April, 61 for May.
    int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<int32_t>(era * 146097 + doe);
  };
  return civil(year, month, day) - civil(1900, 1, 1);
}

int weekday_of(int year, int month, int day) {
  int32_t n = days_from_1900(year, month, day) + 1;  // 1 January 1900 was a Monday
  int w = static_cast<int>(n % 7);
  // Before 1900 the remainder can be negative: 30 December 1899 gives -1, which becomes 6, a
  // Saturday.
  return w < 0 ? w + 7 : w;
}

bool lunar_date(int year, int month, int day, LunarDate* out) {
  int32_t n = days_from_1900(year, month, day);
  if (n < kLunarYears[0].first_day) return false;
  // The lunar year begins after 1 January, so early dates belong to the entry before, which the
  // loop below steps back to. Dates after 2100 start from the last entry. i is not negative, since
  // earlier days have already returned.
  int i = year - kLunarFirstYear;
  if (i >= kLunarYearCount) i = kLunarYearCount - 1;
  while (i > 0 && kLunarYears[i].first_day > n) --i;
  const LunarYearEntry& entry = kLunarYears[i];
  int32_t offset = n - entry.first_day;
  int number = 0;
  for (int m = 0; m < months_in(entry); ++m) {
    // With leap_month 4, places 0 to 3 are months 1 to 4, place 4 is the leap month and keeps
    // number 4, and place 5 is month 5.
    bool leap = entry.leap_month != 0 && m == entry.leap_month;
    if (!leap) ++number;
    int length = month_length(entry, m);
    if (offset < length) {
      *out = LunarDate{kLunarFirstYear + i, number, static_cast<int>(offset) + 1, leap};
      return true;
    }
    offset -= length;
  }
  return false;  // past the last month of the table
}

int solar_term_day(int year, int term) {
  if (year < kLunarFirstYear || year > kLunarLastYear || term < 0 || term > 23) return 0;
  return kSolarTermDays[year - kLunarFirstYear][term];
}

int solar_term_on(int year, int month, int day) {
  if (month < 1 || month > 12) return -1;
  for (int k = (month - 1) * 2; k < month * 2; ++k) {
    // For a year outside the table each term day is 0, which matches no real day, so the answer is
    // -1.
    if (solar_term_day(year, k) == day) return k;
  }
  return -1;
}

// The blanks are as wide as a name, so a caller's columns hold.
const char* solar_term_name(int term) { return term >= 0 && term < 24 ? kTermNames[term] : "    "; }

const char* lunar_day_name(int day) { return day >= 1 && day <= 30 ? kDayNames[day - 1] : "    "; }

const char* lunar_month_name(int month, bool leap) {
  if (month < 1 || month > 12) return "    ";
  return leap ? kLeapMonthNames[month - 1] : kMonthNames[month - 1];
}

void lunar_year_name(int year, char* out, int size) {
  // 1984 was the year Jiazi (甲子), a year of the rat.
  int cycle = ((year - 1984) % 60 + 60) % 60;
  std::snprintf(out, static_cast<size_t>(size), "%s%s年【%s】", kStems[cycle % 10], kBranches[cycle % 12],
                kAnimals[cycle % 12]);
}
