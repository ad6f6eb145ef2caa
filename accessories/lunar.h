// The Chinese lunar calendar and the 24 solar terms for 1900 to 2100, from the
// tables that tools/lunar/make_lunar_tables.py computes.
#pragma once
#include <cstdint>

constexpr int kLunarFirstYear = 1900;
constexpr int kLunarLastYear = 2100;
constexpr int kLunarYearCount = kLunarLastYear - kLunarFirstYear + 1;

struct LunarYearEntry {
  int32_t first_day;     // its first day, counted from 1 January 1900 (day 0)
  uint8_t leap_month;    // 0 = none; else the leap month follows the month of this number
  uint16_t long_months;  // bit i set: month i of the year (leap month in its place) has 30 days
};
extern const LunarYearEntry kLunarYears[kLunarYearCount];
extern const uint8_t kSolarTermDays[kLunarYearCount][24];

struct LunarDate {
  int year;   // the lunar year, named by the Gregorian year in which it begins
  int month;  // 1..12
  int day;    // 1..30
  bool leap;  // the leap month after the month of this number
};

// Gregorian calendar helpers.
int days_in_month(int year, int month);
int32_t days_from_1900(int year, int month, int day);  // 1 January 1900 = 0
int weekday_of(int year, int month, int day);          // Sunday = 0

// False for days before the first lunar year of the table (31 January 1900)
// or after its last.
bool lunar_date(int year, int month, int day, LunarDate* out);

// Solar term k of a year: 0 Xiaohan (小寒, January) .. 23 Dongzhi (冬至, December);
// term k falls in month 1 + k / 2. The day of the month, 0 outside 1900..2100.
int solar_term_day(int year, int term);
// The term that falls on a day, or -1.
int solar_term_on(int year, int month, int day);

// Names as they are shown, GB2312, four bytes each.
const char* solar_term_name(int term);
const char* lunar_day_name(int day);                 // "初一" .. "三十"
const char* lunar_month_name(int month, bool leap);  // "正月" .. "腊月", "闰四"
// The year's stem and branch and its animal: "丙午年【马】" (at least 12 bytes).
void lunar_year_name(int year, char* out, int size);
