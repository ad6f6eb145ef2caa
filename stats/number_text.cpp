/*
 * Turns a double into short decimal text, choosing the precision from the size of its whole part;
 * a value that is not finite counts as 0.
 */
#include "stats/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Drops trailing zeros after a decimal point, and the point itself when nothing follows.
void trim_fraction(char* text) {
  if (!std::strchr(text, '.')) return;
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == '0') text[--n] = '\0';
  if (n > 0 && text[n - 1] == '.') text[--n] = '\0';
}

}  // namespace

void format_sum(double value, char* out, size_t size) {
  if (size == 0) return;
  if (!std::isfinite(value)) value = 0;
  double whole = std::floor(value);
  // For 1234.567 the log10 of 1234 is 3.09, rounded to 3, and 3 more make 6 digits. A whole part
  // of 0 has no logarithm, hence the fixed 3.
  int digits = whole == 0 ? 3 : static_cast<int>(std::lround(std::log10(std::fabs(whole)))) + 3;
  if (value <= 0) ++digits;
  std::snprintf(out, size, "%.*g", digits, value);
}

void format_share(double value, char* out, size_t size) {
  if (size == 0) return;
  double percent = std::isfinite(value) ? value * 100 : 0;
  double magnitude = std::fabs(percent);
  int whole_digits = magnitude < 1 ? 1 : static_cast<int>(std::floor(std::log10(magnitude))) + 1;
  int decimals = whole_digits >= 4 ? 0 : 4 - whole_digits;
  char text[kNumberTextSize];
  for (;;) {
    std::snprintf(text, sizeof text, "%.*f", decimals, percent);
    trim_fraction(text);
    // Measured after trimming, with one byte for the "%": -0.25678 gives "-25.68", 7 bytes in all,
    // so a decimal goes and "-25.7%" results.
    if (std::strlen(text) + 1 <= 6 || decimals == 0) break;
    --decimals;
  }
  if (std::strcmp(text, "-0") == 0) std::strcpy(text, "0");
  std::snprintf(out, size, "%s%%", text);
}
