// The fields of ENGCH, which tells each field of the suite's tables its kind
// letter, number (a pick or source table), letter code and Chinese label.
#pragma once
#include "platform/engine/engine.h"

namespace engch_field {
constexpr FieldHandle kName = 1, kKind = 2, kNumber = 3, kLetters = 4, kLabel = 5;
}
