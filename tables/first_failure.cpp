#include "tables/first_failure.h"

bool FirstFailure::ok(ErrorCode code) {
  if (code_ != 0) return false;
  if (code == 0) return true;
  code_ = code;
  if (!hold_) {
    shown_ = true;
    show_error(code);
  }
  return false;
}

void FirstFailure::show_held() {
  hold_ = false;
  if (code_ != 0 && !shown_) {
    shown_ = true;
    show_error(code_);
  }
}
