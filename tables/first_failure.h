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

 private:
  ErrorCode code_ = 0;
};
