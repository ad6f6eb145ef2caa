/*
 * Turns the first character of a type into a new condition object that the caller owns.
 */
#include "query/condition_for_type.h"

#include <new>

#include "query/date_condition.h"
#include "query/number_condition.h"
#include "query/text_condition.h"

std::unique_ptr<QueryCondition> condition_for_type(const char* type, Window* window, int16_t index, const char* label) {
  // A null type gives 0 and an empty one begins with 0, so both end at default.
  switch (type ? type[0] : 0) {
    case 'A': return std::unique_ptr<QueryCondition>(new (std::nothrow) TextCondition(window, index, label));
    case 'N':
    case '$':
    case 'S': return std::unique_ptr<QueryCondition>(new (std::nothrow) NumberCondition(window, index, label));
    case 'D': return std::unique_ptr<QueryCondition>(new (std::nothrow) DateCondition(window, index, label));
    default: return nullptr;
  }
}
