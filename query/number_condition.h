// The condition of a number, currency or short field: parts of a relation and a
// number, joined by "&" (and) and "|" (or).
#pragma once
#include <cstdint>
#include <memory>

#include "forms/number_field.h"
#include "query/input_condition.h"

// Relation codes of a number part.
enum : char {
  kRelationNone = 0,  // the part always holds
  kRelationEqual = '=',
  kRelationNotEqual = '#',
  kRelationGreater = '>',
  kRelationGreaterEqual = '/',
  kRelationLess = '<',
  kRelationLessEqual = '\\',
};

struct NumberPart {
  char relation = kRelationNone;
  char connector = 0;  // '&', '|' or 0: joins this part and the next
  double value = 0;
};

class NumberCondition final : public InputCondition<NumberField> {
 public:
  NumberCondition(Window* window, int16_t index, const char* label);

  int16_t test_number(const double* value) override;
  void reset() override;
  int16_t parse() override;
  char type_code() const override { return '2'; }
  // Set digit and input: at most 41 characters.
  const char* save_text() override;
  void load_text(const char* text) override;

  const NumberPart& part(int i) const { return parts_[i]; }

 private:
  NumberPart parts_[kConditionParts];
  char saved_[kConditionInput + 2] = {};
};

// True when a and b show alike at ten significant digits, the precision every
// number of the system is shown with.
bool same_shown_number(double a, double b);
// Whether relation holds between a record's value r and a part's value v.
bool number_relation_holds(char relation, double r, double v);
