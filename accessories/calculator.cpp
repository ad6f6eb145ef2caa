/*
 * Turns single keys into desk-calculator arithmetic. A key either edits the text of the number
 * being typed or starts an operation that reads that number, computes, and passes the result
 * through one rounding step before it is shown. entering_ decides whether display_ or value_ holds
 * the current number, so code that changes one must keep the flag right. Overflow and division by
 * zero lead to an error state that only a clear key leaves; the memory survives it.
 */
#include "accessories/calculator.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool calculator_format(double value, char* out, int size) {
  if (!std::isfinite(value)) return false;
  char scientific[32];
  std::snprintf(scientific, sizeof scientific, "%.*e", kCalculatorDigits - 1, value);
  int exponent = std::atoi(std::strchr(scientific, 'e') + 1);  // after rounding to ten digits
  // The exponent is read after rounding, so 9999999999.6 has become 1.000000000e+10 and is
  // refused, although its integer part has only ten digits.
  if (exponent >= kCalculatorDigits) return false;
  // Ten significant digits in all: 12.5 has exponent 1 and gets 8 decimals, 12.50000000, which is
  // cut to 12.5 below. Under 1 the limit is ten decimals instead, so 0.00001234567891 comes out as
  // 0.0000123457.
  int decimals = exponent >= 0 ? kCalculatorDigits - 1 - exponent : kCalculatorDigits;
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, std::strtod(scientific, nullptr));
  // Zeros go only when there is a point; 1234567890 has none and must keep its last zero.
  if (std::strchr(text, '.')) {
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == '0') text[--n] = '\0';
    if (n > 0 && text[n - 1] == '.') text[--n] = '\0';
  }
  // A value such as -0.00000000001 prints as -0.0000000000 and is down to -0 by now.
  if (std::strcmp(text, "-0") == 0) std::strcpy(text, "0");
  std::snprintf(out, static_cast<size_t>(size), "%s", text);
  return true;
}

// During typing the text is the only current copy; value_ still holds the earlier result.
double Calculator::shown_value() const { return entering_ ? std::strtod(display_, nullptr) : value_; }

void Calculator::show_value(double value) {
  value_ = value;
  entering_ = false;
  fresh_ = false;
  calculator_format(value, display_, sizeof display_);
}

void Calculator::set_error() {
  error_ = true;
  entering_ = false;
  op_ = kNone;
  last_op_ = kNone;
  value_ = 0;
  std::strcpy(display_, "0");
}

// 1 / 3 is kept as 0.3333333333, so times 3 it gives 0.9999999999 and not 1. On false the error
// state is already set and the caller only has to stop.
bool Calculator::finish(double value) {
  char text[24];
  if (!calculator_format(value, text, sizeof text)) {
    set_error();
    return false;
  }
  show_value(std::strtod(text, nullptr));  // the value goes on with the digits that are shown
  return true;
}

void Calculator::start_entry() {
  std::strcpy(display_, "0");
  entering_ = true;
  fresh_ = false;
}

bool Calculator::enter_digit(char c) {
  if (!entering_ || fresh_) start_entry();
  int significant = 0, decimals = 0;
  bool point = false, leading = true;
  for (const char* p = display_; *p; ++p) {
    if (*p == '.') {
      point = true;
      continue;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p))) continue;
    if (point) ++decimals;
    if (leading && *p == '0') continue;
    leading = false;
    ++significant;
  }
  // Zeros before the first nonzero digit cost no significant digit, so 0.00 can go on until it has
  // ten decimals. Together the two limits keep the text, with sign and point, well within
  // display_.
  bool adds_significant = !(leading && c == '0');
  if ((adds_significant && significant >= kCalculatorDigits) || (point && decimals >= kCalculatorDigits)) return false;
  size_t n = std::strlen(display_);
  // -0 is what remains when Backspace takes the point from -0. and a 5 then makes it -5.
  bool only_zero = std::strcmp(display_, "0") == 0 || std::strcmp(display_, "-0") == 0;
  if (only_zero) {
    display_[n - 1] = c;  // the lone zero gives way to the first digit
  } else {
    display_[n] = c;
    display_[n + 1] = '\0';
  }
  return true;
}

bool Calculator::enter_point() {
  if (!entering_ || fresh_) start_entry();
  if (std::strchr(display_, '.')) return false;
  std::strcat(display_, ".");
  return true;
}

// Works strictly from left to right: 2 + 3 * 4 = gives 20. With an operation pending and nothing
// typed since, neither branch runs and just op_ changes, so 5 + * 3 = gives 15.
void Calculator::operation(Op op) {
  if (op_ != kNone && entering_) {
    equals();  // 2 + 3 +: the sum so far is shown and becomes the first operand
    if (error_) return;
  } else if (op_ == kNone) {
    if (!finish(shown_value())) return;
  }
  first_ = value_;
  op_ = op;
  last_op_ = kNone;
  entering_ = false;
}

namespace {
bool apply(Calculator::Op op, double a, double b, double* out) {
  switch (op) {
    case Calculator::kAdd: *out = a + b; return true;
    case Calculator::kSubtract: *out = a - b; return true;
    case Calculator::kMultiply: *out = a * b; return true;
    case Calculator::kDivide:
      if (b == 0) return false;
      *out = a / b;
      return true;
    default: *out = b; return true;
  }
}
}  // namespace

void Calculator::equals() {
  double result;
  if (op_ != kNone) {
    // "5 × =" squares: without a second number the first one serves again.
    double second = entering_ ? shown_value() : first_;
    if (!apply(op_, first_, second, &result)) {
      set_error();
      return;
    }
    // Stored before finish, because an overflow there has to clear last_op_ again through
    // set_error.
    last_op_ = op_;
    last_operand_ = second;
    op_ = kNone;
    finish(result);
    return;
  }
  // After 2 + 3 = the operand 3 is kept: another = gives 8, and typing 10 before it gives 13.
  if (last_op_ != kNone) {
    if (!apply(last_op_, shown_value(), last_operand_, &result)) {
      set_error();
      return;
    }
    finish(result);
    return;
  }
  finish(shown_value());
}

// 200 + 10 % gives 220, 200 * 10 % gives 20 and 50 / 200 % gives 25. Both operations are cleared,
// so a following = has nothing to repeat.
void Calculator::percent() {
  double x = shown_value();
  double result;
  switch (op_) {
    case kMultiply: result = first_ * x / 100; break;
    case kDivide:
      if (x == 0) {
        set_error();
        return;
      }
      result = first_ / x * 100;
      break;
    case kAdd: result = first_ + first_ * x / 100; break;
    case kSubtract: result = first_ - first_ * x / 100; break;
    default: result = x / 100; break;
  }
  op_ = kNone;
  last_op_ = kNone;
  finish(result);
}

// Completes a pending operation first, so 2 + 3 P adds 5. If the new total does not fit, memory_
// keeps the old one.
void Calculator::memory_add(double sign) {
  if (op_ != kNone) equals();
  if (error_) return;
  double value = shown_value();
  if (!finish(value)) return;
  char text[24];
  if (!calculator_format(memory_ + sign * value_, text, sizeof text)) {
    set_error();
    return;
  }
  memory_ = std::strtod(text, nullptr);
}

bool Calculator::press(KeyCode key) {
  // Codes from 0x80 up become -1, which no case takes. Del is turned into C before the error
  // check, so it clears an error too.
  int c = key < 0x80 ? std::toupper(key) : -1;
  if (key == kKeyDel) c = 'C';
  if (error_) {
    if (c != 'C') return false;
    error_ = false;
  }
  if (c >= '0' && c <= '9') return enter_digit(static_cast<char>(c));
  switch (c) {
    case '.': return enter_point();
    case '+': operation(kAdd); return true;
    case '-': operation(kSubtract); return true;
    case '*':
    case 'X': operation(kMultiply); return true;
    case '/': operation(kDivide); return true;
    case '=':
    case kKeyEnter: equals(); return true;
    case '%': percent(); return true;
    case 'S': {
      if (entering_) {
        if (std::strcmp(display_, "0") == 0) return true;
        if (display_[0] == '-') {
          std::memmove(display_, display_ + 1, std::strlen(display_));
        } else {
          std::memmove(display_ + 1, display_, std::strlen(display_) + 1);
          display_[0] = '-';
        }
        return true;
      }
      // A shown result becomes a number being typed, so that it can be the
      // second operand of a pending operation.
      char text[24];
      // In 5 + S = this makes -5 the second operand and the result 0. fresh_ lets the next digit
      // replace the number instead of lengthening it.
      calculator_format(-value_, text, sizeof text);
      std::strcpy(display_, text);
      entering_ = true;
      fresh_ = true;
      return true;
    }
    case kKeyBackspace: {
      // Only a number typed by hand can be shortened, not a result or a recalled one.
      if (!entering_ || fresh_) return false;
      size_t n = std::strlen(display_);
      display_[n - 1] = '\0';
      if (display_[0] == '\0' || std::strcmp(display_, "-") == 0) std::strcpy(display_, "0");
      return true;
    }
    case 'E': start_entry(); return true;
    case 'C':
      op_ = kNone;
      last_op_ = kNone;
      first_ = 0;
      show_value(0);
      return true;
    case 'P': memory_add(1); return true;
    case 'Q': memory_add(-1); return true;
    case 'R': {
      char text[24];
      calculator_format(memory_, text, sizeof text);
      std::strcpy(display_, text);
      entering_ = true;
      fresh_ = true;
      return true;
    }
    case 'L': memory_ = 0; return true;
    default: return false;
  }
}
