// The first failure of a piece of work, shown in the error box and remembered:
// every step of the work passes its result through ok(), and once one step has
// failed the later ones give false without a second box.
#pragma once
#include "tables/error_code.h"

class FirstFailure {
 public:
  // true when code is 0 and nothing has failed before. The first non-zero code
  // is shown and kept.
  bool ok(ErrorCode code);
  bool failed() const { return code_ != 0; }
  // The code of the first failure, or 0.
  ErrorCode code() const { return code_; }
  // While held, the first failure is kept but its box waits for show_held():
  // a unit of work is let go before a box waits for a key.
  void hold_box(bool hold) { hold_ = hold; }
  // Shows the box of a failure kept while held (once), and holds no longer.
  void show_held();

 private:
  ErrorCode code_ = 0;
  bool hold_ = false;
  bool shown_ = false;
};

// Holds the boxes of a failure for its life; the box of a failure kept
// meanwhile is shown when it goes, after everything made later (a unit of
// work) has gone.
class HeldFailureBox {
 public:
  explicit HeldFailureBox(FirstFailure& failure) : failure_(failure) { failure_.hold_box(true); }
  ~HeldFailureBox() { failure_.show_held(); }
  HeldFailureBox(const HeldFailureBox&) = delete;
  HeldFailureBox& operator=(const HeldFailureBox&) = delete;

 private:
  FirstFailure& failure_;
};
