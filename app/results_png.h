// With --results DIR every chart drawn is kept as DIR/chart-NNNN.png, a PNG of
// the chart window as it stands on the screen, numbered from 0 in the order drawn.
#pragma once
#include <string>

// Wires the statistics' chart hook to PNG files in dir (an existing directory).
void write_chart_pictures_to(const std::string& dir);
// The file name of picture n.
std::string chart_picture_name(const std::string& dir, unsigned n);
