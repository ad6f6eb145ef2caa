// Reorganisation of the stock at the start of a month, quarter or year: the actual
// stock becomes the period's opening stock, the period's movements go back to 0,
// and each goods whose stock has reached 0 may be deleted.
#pragma once
#include <cstdint>

#include "screen/prompts.h"
#include "tables/table_directory.h"

enum ReorganisePeriod : int16_t { kMonthly = 0, kQuarterly = 1, kYearly = 2 };

// 0 when the whole of STORE was processed (an empty STORE included), 1 when it
// could not be opened or the walk broke off (the error has been shown).
int16_t reorganise(TableId store, int16_t period);

// The question asked for a goods without stock: yes 'Y', no 'N', neither Esc or Enter.
YesNo ask_zero_stock(const char* number, const char* name, const char* model, const char* origin);
