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

// A percentage too large or too small for general notation without an exponent:
// fixed notation, four significant digits where they fit in the five bytes
// before the "%", fewer decimals where not, the whole part kept whole.
void fixed_share(double percent, char* text, size_t size) {
  double magnitude = std::fabs(percent);
  int whole_digits = magnitude < 1 ? 1 : static_cast<int>(std::floor(std::log10(magnitude))) + 1;
  int decimals = whole_digits >= 4 ? 0 : 4 - whole_digits;
  for (;;) {
    std::snprintf(text, size, "%.*f", decimals, percent);
    trim_fraction(text);
    if (std::strlen(text) + 1 <= 6 || decimals == 0) break;
    --decimals;
  }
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
  char text[kNumberTextSize];
  std::snprintf(text, sizeof text, "%.4g", percent);
  if (std::strchr(text, 'e')) {
    fixed_share(percent, text, sizeof text);
  } else if (std::strlen(text) >= 6) {
    text[5] = '\0';  // the sixth byte gives way to the "%"
  }
  if (std::strcmp(text, "-0") == 0) std::strcpy(text, "0");
  std::snprintf(out, size, "%s%%", text);
}
