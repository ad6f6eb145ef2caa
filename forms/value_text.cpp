/*
 * Writes numbers and dates into the caller's buffer through snprintf, which cuts the text to size
 * and terminates it; a size of 0 writes nothing.
 */
#include "forms/value_text.h"

#include <cstdio>
#include <cstring>

void format_number(double value, char* out, size_t size) {
  if (size == 0) return;
  std::snprintf(out, size, "%.10g", value);
}

void format_number_fitting(double value, uint16_t width, char* out, size_t size) {
  if (size == 0) return;
  char text[40] = {};
  // Gives up one digit at a time: 1234.5678 in 6 columns ends as 1234.6. If even one digit is too
  // long, that text is kept.
  for (int digits = 10; digits >= 1; --digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strlen(text) <= width) break;
  }
  std::snprintf(out, size, "%s", text);
}

void format_date_plain(int16_t year, int16_t month, int16_t day, char* out, size_t size) {
  if (size == 0) return;
  std::snprintf(out, size, "%d.%d.%d", full_year(year), month, day);
}

void format_date_form(int16_t year, int16_t month, int16_t day, char* out, size_t size) {
  if (size == 0) return;
  std::snprintf(out, size, "%04d.%02d.%02d", full_year(year), month, day);
}
