// The end of a statistics period from its start and its time basis, and the
// date text of the date prompts.
#pragma once
#include <cstdint>

#include "platform/engine/engine.h"

// basis 0 a day, 1 a week, 2 half a month (16 days from after the 15th of a
// month of 31 days, else 15), 3 a month, 4 a quarter, 5 half a year, 6 a year.
// A month, quarter, half year or year from a day the target month lacks (31
// January + 1 month) ends on that month's last day. 0, or the engine's date
// code (not shown); 33 for another basis.
int16_t period_end(int16_t basis, DateValue start, DateValue* end);

// "yyyy.mm.dd": year, month and day from characters 0-3, 5-6 and 8-9, encoded
// by the engine. 0, or the engine's code (not shown).
int16_t date_from_text(const char* text, DateValue* out);
