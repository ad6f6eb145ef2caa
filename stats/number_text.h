// The texts of the result table: sums and percentages, stored as text so that
// the reports print them as they are.
#pragma once
#include <cstddef>

constexpr size_t kNumberTextSize = 32;

// General notation with as many significant digits as the whole part needs plus
// three (one more for a value of 0 or below); trailing zeros and point dropped.
// 1234.567 gives "1234.57", -3.2 gives "-3.2".
void format_sum(double value, char* out, size_t size);
// The value as a percentage: 100 times the value in general notation with four
// significant digits and "%", the sixth byte of a longer number text becoming the
// "%" (0.256 gives "25.6%", -0.2667 gives "-26.6%"). A percentage that general
// notation would write with an exponent is written in fixed notation instead
// (123.45 gives "12345%", 1e-7 gives "0%").
void format_share(double value, char* out, size_t size);
