/*
 * Shows one month at a time and turns the pages by key. CalendarView holds the month and keeps it
 * within the range of the lunar tables, so the drawing functions can look up its dates without
 * checking the year. Each accepted key redraws the title, weekdays, day grid and solar terms in
 * full; a refused one leaves the view and the screen as they were.
 */
#include "accessories/calendar_program.h"

#include <cstdio>
#include <cstring>

#include "accessories/lunar.h"
#include "screen/colours.h"
#include "screen/draw.h"
#include "screen/operator_key.h"
#include "screen/prompts.h"
#include "screen/window.h"

namespace {

constexpr uint16_t kLeft = kCalendarX + 8, kTop = kCalendarY + 8;
// The six week rows run from y 166 to 274, so the footer at 280 stays clear of them.
constexpr uint16_t kHeaderY = kTop + 20, kFooterY = kTop + 154;
constexpr uint8_t kBack = kCyan, kToday = kGreen, kTodayFg = kYellow, kTitleFg = kYellow;
constexpr uint8_t kDayFg = kBlack, kRestDayFg = kRed, kLunarFg = kBlue, kMonthStartFg = kWhite, kTermFg = kLightRed;
const char* const kWeekdays[7] = {"日", "一", "二", "三", "四", "五", "六"};

uint16_t cell_x(int column) { return static_cast<uint16_t>(kCalendarCellX + kCalendarCellStepX * column); }
uint16_t cell_y(int row) { return static_cast<uint16_t>(kCalendarCellY + kCalendarCellStepY * row); }

// What the cell shows under a day: its solar term, else the month's name on the
// first of a lunar month, else the lunar day; blank before the table begins.
const char* lunar_text(int year, int month, int day, uint8_t* colour) {
  // The term is asked for first and therefore hides the lunar day, even the first of a lunar
  // month. Each way out sets the colour, which the caller leaves uninitialised.
  int term = solar_term_on(year, month, day);
  if (term >= 0) {
    *colour = kTermFg;
    return solar_term_name(term);
  }
  LunarDate lunar;
  if (!lunar_date(year, month, day, &lunar)) {
    *colour = kLunarFg;
    return "    ";
  }
  if (lunar.day == 1) {
    *colour = kMonthStartFg;
    return lunar_month_name(lunar.month, lunar.leap);
  }
  *colour = kLunarFg;
  return lunar_day_name(lunar.day);
}

void draw_title(const CalendarView& view) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d年%02d月", view.year(), view.month());
  draw_text_field(kLeft + 8, kTop, text, kTitleFg, kBack, 10);
  // The lunar year, or both when a new one begins in this month.
  LunarDate first, last;
  char lunar[48] = "";
  bool have_first = lunar_date(view.year(), view.month(), 1, &first);
  // Comparing the first and last day is enough to find a new year within the month. In January
  // 1900 only the last day is in the table, and its year is shown alone.
  bool have_last = lunar_date(view.year(), view.month(), days_in_month(view.year(), view.month()), &last);
  if (have_last) {
    char name[24];
    lunar_year_name(last.year, name, sizeof name);
    // February 2024 begins in lunar 2023 and ends in lunar 2024, so it shows 癸卯/甲辰年【龙】.
    if (have_first && first.year != last.year) {
      char before[24];
      lunar_year_name(first.year, before, sizeof before);
      // The names are GB2312 with two bytes a character, so four bytes are two whole characters;
      // another encoding would need another cut.
      before[4] = '\0';  // its stem and branch
      std::snprintf(lunar, sizeof lunar, "%s/%s", before, name);
    } else {
      std::snprintf(lunar, sizeof lunar, "农历%s", name);
    }
  }
  // 17 cells hold the longest form: 4 for the old year, the slash, and 12 for the new year's name.
  draw_text_field(kLeft + 104, kTop, lunar, kTitleFg, kBack, 17);
  draw_text(kLeft + 264, kTop, "【Esc 键退出】", kTitleFg);
}

void draw_weekdays() {
  for (int c = 0; c < 7; ++c) {
    char label[8];
    std::snprintf(label, sizeof label, "  %s", kWeekdays[c]);
    bool rest = c == 0 || c == 6;
    draw_text_field(cell_x(c), kHeaderY, label, rest ? kYellow : kWhite, kBlue, 6);
  }
}

void draw_days(const CalendarView& view) {
  int year = view.year(), month = view.month();
  int first_column = weekday_of(year, month, 1);
  int days = days_in_month(year, month);
  const DosDate& today = view.today();
  // 42 slots are six weeks, enough for 31 days starting on a Saturday, which end in slot 36. Slots
  // outside the month are drawn blank to remove the days of the month shown before.
  for (int slot = 0; slot < 42; ++slot) {
    int row = slot / 7, column = slot % 7;
    // With the first on a Monday, first_column is 1: slot 0 gives day 0 and stays blank, slot 1
    // gives day 1.
    int day = slot - first_column + 1;
    if (day < 1 || day > days) {
      draw_text_field(cell_x(column), cell_y(row), "", kDayFg, kBack, 6);
      continue;
    }
    // The year and month are compared too, or the same day number would be marked in each month
    // shown.
    bool is_today = today.year == year && today.month == month && today.day == day;
    char number[12];
    std::snprintf(number, sizeof number, "%2d", day);
    uint8_t lunar_fg;
    const char* lunar = lunar_text(year, month, day, &lunar_fg);
    uint8_t day_fg = column == 0 || column == 6 ? kRestDayFg : kDayFg;
    uint8_t bg = is_today ? kToday : kBack;
    draw_text_field(cell_x(column), cell_y(row), number, is_today ? kTodayFg : day_fg, bg, 2);
    draw_text_field(static_cast<uint16_t>(cell_x(column) + 16), cell_y(row), lunar, is_today ? kTodayFg : lunar_fg, bg,
                    4);
  }
}

// The month's two solar terms with their days and lunar dates.
void draw_terms(const CalendarView& view) {
  char line[64] = "";
  size_t used = 0;
  // Two terms belong to each month: June takes 10 and 11, 芒种 and 夏至.
  for (int k = (view.month() - 1) * 2; k < view.month() * 2; ++k) {
    int day = solar_term_day(view.year(), k);
    LunarDate lunar;
    char lunar_text[12] = "";
    if (lunar_date(view.year(), view.month(), day, &lunar)) {
      std::snprintf(lunar_text, sizeof lunar_text, "%s%s", lunar_month_name(lunar.month, lunar.leap),
                    lunar.day == 1 ? "初一" : lunar_day_name(lunar.day));
    }
    // Each entry takes 19 bytes, as the lunar date is padded to 8 even when it is empty, so two
    // fit the line and the 46 cells of the field.
    int n = std::snprintf(line + used, sizeof line - used, "%s%2d日 %-8s  ", solar_term_name(k), day, lunar_text);
    if (n > 0) used += static_cast<size_t>(n);
    // snprintf returns the length it wanted, which may exceed the room left; without the limit the
    // next size would wrap round to a huge number.
    if (used >= sizeof line) used = sizeof line - 1;
  }
  draw_text_field(kLeft + 8, kFooterY, line, kTermFg, kBack, 46);
}

}  // namespace

// Dates outside the tables open at the nearest end: 1850 gives January 1900, 2150 gives December
// 2100. today_ keeps the date as given, so no day is marked falsely.
CalendarView::CalendarView(DosDate today) : today_(today) {
  int year = today.year, month = today.month;
  if (year < kLunarFirstYear) {
    year = kLunarFirstYear;
    month = 1;
  } else if (year > kLunarLastYear) {
    year = kLunarLastYear;
    month = 12;
  }
  if (month < 1 || month > 12) month = 1;
  year_ = year;
  month_ = month;
}

// Takes a month at most one year out of range: month 0 of 2024 is December 2023. The members
// change only after the year check, so a refused step leaves the view intact.
bool CalendarView::show(int year, int month) {
  if (month < 1) {
    month += 12;
    --year;
  } else if (month > 12) {
    month -= 12;
    ++year;
  }
  if (year < kLunarFirstYear || year > kLunarLastYear) return false;
  year_ = year;
  month_ = month;
  return true;
}

bool CalendarView::press(KeyCode key) {
  switch (key) {
    case kKeyPgUp: return show(year_, month_ - 1);
    case kKeyPgDn: return show(year_, month_ + 1);
    case kKeyUp: return show(year_ - 1, month_);
    case kKeyDown: return show(year_ + 1, month_);
    case kKeyHome: {
      // A temporary view applies the constructor's limits to today's date again, so Home cannot
      // leave the tables.
      CalendarView now(today_);
      year_ = now.year_;
      month_ = now.month_;
      return true;
    }
    default: return false;
  }
}

void draw_calendar_month(const CalendarView& view) {
  draw_title(view);
  draw_weekdays();
  draw_days(view);
  draw_terms(view);
}

void calendar_program() {
  // The date is read once, so the marked day stays the same for the whole run, even past midnight.
  CalendarView view(dos_today());
  draw_calendar_month(view);
  for (;;) {
    KeyCode key = read_operator_key();
    if (key == kKeyEsc) return;
    if (!view.press(key)) {
      beep();
      continue;
    }
    draw_calendar_month(view);
  }
}
