#include "forms/value_text.h"

#include <cstdio>

void format_number(double value, char* out, size_t size) {
  if (size == 0) return;
  std::snprintf(out, size, "%.10g", value);
}

void format_date_plain(int16_t year, int16_t month, int16_t day, char* out, size_t size) {
  if (size == 0) return;
  std::snprintf(out, size, "%d.%d.%d", full_year(year), month, day);
}

void format_date_form(int16_t year, int16_t month, int16_t day, char* out, size_t size) {
  if (size == 0) return;
  std::snprintf(out, size, "%04d.%02d.%02d", full_year(year), month, day);
}
