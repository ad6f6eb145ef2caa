/*
 * Keeps one hook for the whole program; a later registration replaces it, and null silences the
 * reports.
 */
#include "stats/chart_picture_hook.h"

namespace {
ChartPictureHook g_hook = nullptr;
}  // namespace

void set_chart_picture_hook(ChartPictureHook hook) { g_hook = hook; }

void chart_drawn(const Window* chart_window) {
  if (g_hook && chart_window) g_hook(chart_window->x, chart_window->y, chart_window->width, chart_window->height);
}
