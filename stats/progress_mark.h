// The turning arrow of the wait window: one quarter turn per call, the turn
// carried on from one computation to the next.
#pragma once
#include "screen/window.h"

// Draws the next arrow at (64, 36) of the window in 12 on 7; nothing without a window.
void draw_progress_mark(const Window* window);
