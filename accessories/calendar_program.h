// The built-in program "calendar.com": a month with its weekdays, the Chinese
// lunar date of every day and the solar terms, today marked, drawn inside the
// calendar's accessory window; keys from the operator keyboard, Esc ends it.
#pragma once
#include <cstdint>

#include "platform/dos/dos.h"
#include "screen/key_code.h"

constexpr const char* kCalendarProgram = "calendar.com";

// The area it draws in: the calendar's window, 400 x 196 at (120, 118).
constexpr int kCalendarX = 120, kCalendarY = 118, kCalendarWidth = 400, kCalendarHeight = 196;

// Where day cells go: column c (Sunday = 0) of week row w of the month.
constexpr int kCalendarCellX = kCalendarX + 14, kCalendarCellY = kCalendarY + 48;
constexpr int kCalendarCellStepX = 54, kCalendarCellStepY = 18;

// The month shown and the keys that turn it.
class CalendarView {
 public:
  explicit CalendarView(DosDate today);
  // PgUp / PgDn a month back or on, Up / Down a year, Home today's month.
  // False when the key does nothing (the caller beeps): another key, or a month
  // outside 1900 to 2100.
  bool press(KeyCode key);
  int year() const { return year_; }
  int month() const { return month_; }
  const DosDate& today() const { return today_; }

 private:
  bool show(int year, int month);
  DosDate today_;
  int year_ = 0;
  int month_ = 0;
};

void draw_calendar_month(const CalendarView& view);
void calendar_program();
