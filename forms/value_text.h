// Field values written as text the way the forms and lists show them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/engine/engine.h"

// The shortest form with at most 10 significant digits (exponent form only for
// very large or very small values).
void format_number(double value, char* out, size_t size);
// The same, with fewer digits where needed so that the text fits in width
// columns: a long number is rounded rather than cut off in the middle.
void format_number_fitting(double value, uint16_t width, char* out, size_t size);
// Engine years below 100 count from 1900.
inline int16_t full_year(int16_t year) { return static_cast<int16_t>(year < 100 ? year + 1900 : year); }
// "1997.3.8": no leading zeros (the lookup lists).
void format_date_plain(int16_t year, int16_t month, int16_t day, char* out, size_t size);
// "1997.03.08": the 10-character form of the edit fields.
void format_date_form(int16_t year, int16_t month, int16_t day, char* out, size_t size);
