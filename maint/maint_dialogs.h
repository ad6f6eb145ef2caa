// The small windows of the note maintenance: 300 x 100 pixels, shadowed with the
// ridged frame, each opened on a copy of its record and closed when its dialogue ends.
#pragma once
#include <cstdint>

#include "screen/window.h"

constexpr uint8_t kMaintWindowStyle = kWindowList;

struct MaintText {
  int16_t x;
  int16_t y;
  const char* text;
};

// The window of a dialogue at (x, y) in colour, with its texts (transparent).
Window maint_window(int16_t x, int16_t y, int16_t colour);
void maint_texts(const Window* w, const MaintText* texts, int count, uint8_t colour);

// "<what>" at (30, 30) and "请按任一键返回!" at (90, 60) in yellow on red at (150, 196),
// until a key is pressed.
void show_maint_done(const char* what);

// Keys until 'y'/'Y' (1), 'n'/'N' (0) or Esc (2); other keys are ignored.
int16_t read_yes_no_esc();

// The empty work area: the raised light grey panel at (144, 50), 496 x 370.
void redraw_maint_work_area();
