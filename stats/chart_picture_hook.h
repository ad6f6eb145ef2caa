// A hook told of every chart drawn, with the chart window's place on the screen,
// so that the host can keep a picture of it (the results for documents).
#pragma once
#include <cstdint>

#include "screen/window.h"

using ChartPictureHook = void (*)(int16_t x, int16_t y, int16_t width, int16_t height);

// nullptr: no pictures.
void set_chart_picture_hook(ChartPictureHook hook);
// Called by the chart menu once a chart stands complete in its window.
void chart_drawn(const Window* chart_window);
