#include "query/number_condition.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/engine/engine.h"
#include "screen/colours.h"
#include "tables/error_code.h"

namespace {
constexpr uint8_t kNumberFieldFg = kYellow;
constexpr uint8_t kNumberFieldBg = kCyan;

// The number of one part as it is read: its digits, the sign and the point.
struct NumberText {
  char digits[2 * kConditionInput + 4] = {};
  size_t length = 0;
  bool point = false;
  bool negative = false;
  bool any = false;  // a digit or the point was seen

  void add(char c) {
    if (length + 1 < sizeof digits) digits[length++] = c;
  }
  void digit(char c) {
    any = true;
    add(c);
  }
  void decimal_point() {
    // A second point adds nothing: its digits go on with the fraction.
    if (!point) add('.');
    point = true;
    any = true;
  }
  // Correctly rounded, whatever the number of digits; no digits read as 0.
  double value() const {
    char text[sizeof digits + 3];
    size_t n = 0;
    if (negative) text[n++] = '-';
    text[n++] = '0';  // "0.5" for ".5", "05" is still 5
    std::memcpy(text + n, digits, length);
    n += length;
    if (n && text[n - 1] == '.') text[n++] = '0';
    double v = 0;
    std::from_chars(text, text + n, v);
    return v;
  }
};
}  // namespace

bool same_shown_number(double a, double b) {
  // The engine's filters compare numbers the same way.
  return engine_same_to_ten_digits(a, b);
}

bool number_relation_holds(char relation, double r, double v) {
  // Values that show alike are equal, so 3 x 1.1 is 3.3: neither greater nor less.
  const bool equal = same_shown_number(r, v);
  switch (relation) {
    case kRelationEqual: return equal;
    case kRelationNotEqual: return !equal;
    case kRelationGreater: return !equal && r > v;
    case kRelationGreaterEqual: return equal || r > v;
    case kRelationLess: return !equal && r < v;
    case kRelationLessEqual: return equal || r < v;
    default: return true;
  }
}

NumberCondition::NumberCondition(Window* window, int16_t index, const char* label)
    : InputCondition(window, index, label, kNumberFieldFg, kNumberFieldBg) {
  reset();
}

void NumberCondition::reset() {
  clear_input();
  for (NumberPart& p : parts_) p = NumberPart{};
}

int16_t NumberCondition::parse() {
  for (NumberPart& p : parts_) p = NumberPart{};
  connectors_ = 0;
  NumberText number;
  char pending = 0;  // '>' or '<' while a relation waits for its "="
  for (const char* s = input_; *s; ++s) {
    NumberPart& part = parts_[connectors_];
    const char c = *s;
    if (c >= '0' && c <= '9') {
      number.digit(c);
    } else if (c == '.') {
      number.decimal_point();
    } else if (c == '-') {
      // A minus before the digits makes the number negative; elsewhere it means nothing.
      if (!number.any) number.negative = true;
    } else if (c == '>' || c == '<' || c == '#') {
      if (s[1] == '=') {
        pending = c == '>' ? '>' : '<';  // "#=" reads as "<="
      } else {
        part.relation = c;
      }
    } else if (c == '=') {
      part.relation = pending == '>' ? kRelationGreaterEqual : pending == '<' ? kRelationLessEqual : kRelationEqual;
      pending = 0;
    } else if (c == '&' || c == '|') {
      if (!another_part_fits()) return 1;
      part.value = number.value();
      part.connector = c;
      number = NumberText{};
      ++connectors_;
    }
    // Anything else (blanks, "+", letters) is passed over.
  }
  parts_[connectors_].value = number.value();
  return 0;
}

int16_t NumberCondition::test_number(const double* value) {
  const double r = value ? *value : 0;
  const bool holds = parts_hold(parts_,
                                [r](const NumberPart& p) { return number_relation_holds(p.relation, r, p.value); });
  return holds ? 1 : 0;
}

const char* NumberCondition::save_text() {
  saved_[put_set_and_input(saved_)] = '\0';
  return saved_;
}

void NumberCondition::load_text(const char* text) {
  if (!load_set_digit(text)) return;
  std::strncpy(input_, text + 1, kConditionInput);
  input_[kConditionInput] = '\0';
}
