#include "stats/progress_mark.h"

#include "screen/colours.h"

#include <cstdint>

namespace {
const uint16_t kArrows[4] = {0xB9A6, 0xBCA6, 0xBAA6, 0xBBA6};  // A6B9 up, A6BC right, A6BA down, A6BB left
unsigned g_turn = 0;
}  // namespace

void draw_progress_mark(const Window* window) {
  if (!window) return;
  uint16_t code = kArrows[g_turn++ % 4];
  char text[3] = {static_cast<char>(code & 0xFF), static_cast<char>(code >> 8), '\0'};
  window_text_opaque(window, 64, 36, text, kLightRed, kLightGrey);
}
