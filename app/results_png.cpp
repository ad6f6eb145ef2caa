/*
 * Copies the visible part of a chart from the screen's indexes and writes it as a numbered PNG.
 * Setting a folder scans it for the starting number and installs the hook; an empty folder name
 * removes the hook.
 */
#include "app/results_png.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/result_numbering.h"
#include "platform/host/host.h"
#include "platform/vga/vga.h"
#include "stats/chart_picture_hook.h"

namespace {

std::string g_dir;
unsigned g_count = 0;

void keep_chart(int16_t x, int16_t y, int16_t width, int16_t height) {
  // Clips to the screen: x = -10 with width 100 gives columns 0 to 89, x1 being exclusive. A chart
  // wholly outside returns before taking a number.
  int x0 = std::max<int>(x, 0), y0 = std::max<int>(y, 0);
  int x1 = std::min<int>(x + width, kVgaWidth), y1 = std::min<int>(y + height, kVgaHeight);
  if (x1 <= x0 || y1 <= y0) return;
  std::vector<uint8_t> screen(kVgaWidth * kVgaHeight), crop;
  vga_visible_indexes(screen.data());
  for (int row = y0; row < y1; ++row)
    crop.insert(crop.end(), screen.begin() + row * kVgaWidth + x0, screen.begin() + row * kVgaWidth + x1);
  std::string path = chart_picture_name(g_dir, g_count++);
  if (!host_write_png(path.c_str(), crop.data(), x1 - x0, y1 - y0))
    std::fprintf(stderr, u8"storedoc: cannot write %s\n", path.c_str());
}

}  // namespace

std::string chart_picture_name(const std::string& dir, unsigned n) {
  char name[32];
  std::snprintf(name, sizeof name, "chart-%04u.png", n);
  return dir + "/" + name;
}

void write_chart_pictures_to(const std::string& dir) {
  g_dir = dir;
  // Numbered on after what an earlier run left in the folder.
  g_count = dir.empty() ? 0 : next_result_number(dir, "chart", ".png");
  set_chart_picture_hook(dir.empty() ? nullptr : &keep_chart);
}
