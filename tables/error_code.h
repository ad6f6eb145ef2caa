// Failures are reported by number: 0 success, 1..139 the table engine's codes
// (named in engine_codes.h), 140..169 the system's own.
#pragma once
#include <cstdint>

#include "platform/engine/engine_codes.h"

using ErrorCode = int16_t;

enum : ErrorCode {
  kErrNoMemory = 140,
  kErrCannotCreateText = 141,
  kErrCannotOpenText = 142,
  kErrCannotCloseText = 143,
  kErrCannotDeleteText = 144,
  kErrHeaderTooLong = 145,
  kErrTooManyColumns = 146,
  kErrTooManyRelations = 147,
  kErrDateOrder = 148,
  kErrAlreadyChosen = 149,
  kErrNoSavedQuery = 150,
  kErrNoSavedStatistics = 151,
  kErrPieAngle = 152,
  kErrCannotGroupBy = 153,
  kErrCannotSum = 154,
  kErrTextSearch = 155,
  kErrResultTooLarge = 156,
  kErrChooser = 157,
  kErrSavedQueryWalk = 158,
  kErrSavedStatisticsWalk = 159,
  kErrGraphics = 160,
  kErrTooLittleData = 161,
  kErrNoSuchGoods = 162,
  kErrTooManyConditions = 163,
  kErrTooManyStatistics = 168,
};

// The message of a code, "" when it has none (also outside 1..169).
const char* error_message(ErrorCode code);
// The message of the engine's 126 when it is a connection to the server that
// was lost or could not be made: ours, beside the engine's code.
const char* server_lost_message();
// Shows the error box for a non-zero code, waits for one key, returns the code.
ErrorCode show_error(ErrorCode code);
// The same box with a detail after the message ("键值违例：RK260001"), for a
// failure that a user must be able to find again.
ErrorCode show_error_about(ErrorCode code, const char* detail);
