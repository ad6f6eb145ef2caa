// The condition that suits a field's type: text for alpha fields ("A..."),
// number for number, currency and short fields ("N", "$", "S"), date for "D";
// null for any other type, and when there is no memory for it.
#pragma once
#include <cstdint>
#include <memory>

#include "query/query_condition.h"

std::unique_ptr<QueryCondition> condition_for_type(const char* type, Window* window, int16_t index, const char* label);
