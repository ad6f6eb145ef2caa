// The desk calculator behind F2: immediate execution as on a desk machine, ten
// significant digits, a memory. Keys are the system's key codes; the drawing
// and the key loop are in calculator_program.
#pragma once
#include <cstdint>

#include "screen/key_code.h"

constexpr int kCalculatorDigits = 10;

class Calculator {
 public:
  enum Op : char { kNone = 0, kAdd = '+', kSubtract = '-', kMultiply = '*', kDivide = '/' };

  // Feeds one key; false when the key does nothing here (the caller beeps).
  //   0-9 .          the number being typed
  //   + - * / (x)    an operation; a second one in a row replaces the first
  //   = Enter        the result; again repeats the last operation
  //   %              percent of the first operand (× ÷ + - as a desk machine does)
  //   S              change the sign     Backspace  the last digit typed
  //   E              clear the entry     C Del      clear all but the memory
  //   P Q R L        memory plus, minus, recall, clear
  bool press(KeyCode key);

  // The number as shown: at most ten significant digits, no exponent.
  const char* display() const { return display_; }
  bool has_memory() const { return memory_ != 0; }
  bool has_error() const { return error_; }
  Op pending() const { return op_; }

 private:
  double shown_value() const;
  void show_value(double value);
  void set_error();
  bool finish(double value);  // rounds, shows and keeps a result; false on overflow
  void start_entry();
  bool enter_digit(char c);
  bool enter_point();
  void operation(Op op);
  void equals();
  void percent();
  void memory_add(double sign);

  char display_[24] = "0";
  bool entering_ = false;  // display_ holds the number being typed
  bool fresh_ = false;     // ... recalled or sign-changed: a digit starts a new number
  double value_ = 0;       // the result or first operand that is shown when not entering
  double first_ = 0;       // the first operand of the pending operation
  Op op_ = kNone;
  Op last_op_ = kNone;  // for = repeated
  double last_operand_ = 0;
  double memory_ = 0;
  bool error_ = false;
};

// Formats a value as the calculator shows it into out (at least 24 bytes):
// rounded to ten significant digits and at most ten decimals, trailing zeros
// dropped. False when the integer part needs more than ten digits.
bool calculator_format(double value, char* out, int size);
