/*
 * Computes the day on which a period ends and reads dates from text by character position. Short
 * periods add days to the date value; from a month up the date is decoded, moved by whole months
 * and encoded again. The end is the first day outside the period, as the row sums test d < end.
 */
#include "stats/period_end.h"

#include <cstdlib>
#include <cstring>

#include "platform/engine/engine_codes.h"

namespace {

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int m, int y) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

bool has_31_days(int m) { return m == 1 || m == 3 || m == 5 || m == 7 || m == 8 || m == 10 || m == 12; }

// count is at most 4, so that part keeps its closing NUL.
int number_at(const char* text, int from, int count) {
  char part[5] = {};
  std::memcpy(part, text + from, static_cast<size_t>(count));
  return std::atoi(part);
}

}  // namespace

int16_t period_end(int16_t basis, DateValue start, DateValue* end) {
  short m = 0, d = 0, y = 0;
  short code = date_decode(start, &m, &d, &y);
  if (code) return code;
  switch (basis) {
    case 0: *end = start + 1; return 0;
    case 1: *end = start + 7; return 0;
    // From the 16th both cases reach the 1st: 16 January + 16 days is 1 February, 16 April + 15
    // days is 1 May.
    case 2: *end = start + (d > 15 && has_31_days(m) ? 16 : 15); return 0;
    case 3:
    case 4:
    case 5:
    case 6: {
      int months = basis == 3 ? 1 : basis == 4 ? 3 : basis == 5 ? 6 : 12;
      // Counted from 0 so that / and % carry the year: 30 November + 3 months gives 10 + 3 = 13,
      // that is February of the next year, and the day is cut to 28 or 29.
      int month = m - 1 + months;
      int year = y + month / 12;
      month = month % 12 + 1;
      int day = d > days_in_month(month, year) ? days_in_month(month, year) : d;
      return date_encode(static_cast<short>(month), static_cast<short>(day), static_cast<short>(year), end);
    }
    default: return kEngineInvalidArgument;
  }
}

int16_t date_from_text(const char* text, DateValue* out) {
  if (!text || std::strlen(text) < 10) return kEngineBadDate;
  return date_encode(static_cast<short>(number_at(text, 5, 2)), static_cast<short>(number_at(text, 8, 2)),
                     static_cast<short>(number_at(text, 0, 4)), out);
}
