/*
 * Latches the first non-zero code, after which even a 0 gives false.
 */
#include "tables/first_failure.h"

bool FirstFailure::ok(ErrorCode code) {
  if (code_ != 0) return false;
  if (code == 0) return true;
  code_ = code;
  show_error(code);
  return false;
}
