// Dates are day numbers: 1 is 1 January of year 1 in the proleptic Gregorian
// calendar, 31 December 9999 the last day the engine accepts.
#include "platform/engine/engine.h"
#include "platform/engine/engine_codes.h"

namespace {

// Converts between a month, day and year and the engine's day number. Encoding checks the parts
// against the month's length before counting days from 1970; decoding checks the number's range
// before undoing that count. kDayOneFromUnix shifts between the two origins, and a refused call
// leaves the outputs untouched.
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int month_days(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

// Days from 1970-01-01 (civil calendar arithmetic on 400-year eras).
long long days_from_civil(long long y, unsigned m, unsigned d) {
  // Years start in March here, so a leap day ends its year: 1 January 1970 becomes year 1969, that
  // is era 4, year 369, day 306.
  y -= m <= 2;
  long long era = (y >= 0 ? y : y - 399) / 400;
  unsigned yoe = static_cast<unsigned>(y - era * 400);
  unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civil_from_days(long long z, int* y, int* m, int* d) {
  z += 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365: the era's last day, 146096, gives 145999 / 365
  // = 399, not 400.
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (*m <= 2));
}

constexpr long long kDayOneFromUnix = -719162;  // 0001-01-01

}  // namespace

short date_encode(short month, short day, short year, DateValue* out) {
  if (!out) return kEngineInvalidArgument;
  int y = year;
  // 97 becomes 1997 and 0 becomes 1900, so years 1 to 99 cannot be encoded.
  if (y >= 0 && y < 100) y += 1900;
  // The month is checked before month_days uses it as an index.
  if (y < 1 || y > kEngineLastYear || month < 1 || month > 12 || day < 1 || day > month_days(y, month))
    return kEngineBadDate;
  *out = static_cast<DateValue>(days_from_civil(y, month, day) - kDayOneFromUnix + 1);
  return kEngineOk;
}

short date_decode(DateValue date, short* month, short* day, short* year) {
  if (!month || !day || !year) return kEngineInvalidArgument;
  if (date < 1 || date > kEngineLastDay) return kEngineBadDate;
  int y = 0, m = 0, d = 0;
  civil_from_days(static_cast<long long>(date) - 1 + kDayOneFromUnix, &y, &m, &d);
  *month = static_cast<short>(m);
  *day = static_cast<short>(d);
  *year = static_cast<short>(y);
  return kEngineOk;
}
