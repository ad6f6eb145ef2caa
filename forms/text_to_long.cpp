/*
 * Gathers the digits unsigned and applies the sign last; a null text counts as 0.
 */
#include "forms/text_to_long.h"

int32_t text_to_long(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  uint32_t value = 0;  // unsigned, so an overlong number wraps instead of overflowing
  while (*p >= '0' && *p <= '9') value = value * 10u + static_cast<uint32_t>(*p++ - '0');
  // Unsigned negation works modulo 2^32: 5 becomes 4294967291, which the cast reads as -5.
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}
