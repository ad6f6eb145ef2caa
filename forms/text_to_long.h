// Digits typed or stored as text turned into a number.
#pragma once
#include <cstdint>

// Skips leading white space, takes an optional sign, then decimal digits up to
// the first other character; 0 when there are none. Wraps like 32-bit arithmetic.
int32_t text_to_long(const char* text);
