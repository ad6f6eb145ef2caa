// Colour, fill style, line, pie slice and filled polygon, drawn into the emulated
// adapter as a driver would: write mode 2 with the bit mask selecting the pixels
// of one display byte, the latches keeping the others. Areas are filled one
// scanline at a time from their geometry (never by flooding from a seed point),
// with the fill pattern laid on screen coordinates.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/bgi/drawing_state.h"
#include "platform/bgi/graphics.h"
#include "platform/vga/vga.h"

namespace {

constexpr int kRowBytes = 80;
constexpr int kBackground = 0;

// The library's standard fill patterns, 8 rows of 8 pixels each.
constexpr uint8_t kTiles[12][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // empty
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // solid
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // lines
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // light slashes
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},  // thick slashes
    {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},  // thick backslashes
    {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B},  // light backslashes
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // light hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // heavy cross-hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // interleaving lines
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // wide dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // close dots
};

int g_colour = 15;
int g_fill_pattern = kSolidFill;
int g_fill_colour = 15;

void gc(uint8_t index, uint8_t data) { vga_out16(kVgaGcPort, static_cast<uint16_t>(index | (data << 8))); }

// Write mode 2, function replace: the CPU byte is the colour, the bit mask the pixels.
class DrawSession {
 public:
  DrawSession() {
    gc(3, 0);
    gc(5, 2);
  }
  ~DrawSession() {
    gc(8, 0xFF);
    gc(5, 0);
  }
  DrawSession(const DrawSession&) = delete;
  DrawSession& operator=(const DrawSession&) = delete;
};

void write_masked(int offset, uint8_t mask, int colour) {
  if (mask == 0) return;
  gc(8, mask);
  (void)vga_read(static_cast<uint16_t>(offset));  // the latches keep the pixels outside the mask
  vga_write(static_cast<uint16_t>(offset), static_cast<uint8_t>(colour));
}

bool on_screen(int x, int y) { return x >= 0 && x < kVgaWidth && y >= 0 && y < kVgaHeight; }

void plot(int x, int y, int colour) {
  if (!on_screen(x, y)) return;
  write_masked(y * kRowBytes + x / 8, static_cast<uint8_t>(0x80 >> (x % 8)), colour);
}

// Pixels x0..x1 of row y in the fill style: pattern bits in the fill colour, the
// others in the background colour.
void fill_span(int y, int x0, int x1) {
  if (y < 0 || y >= kVgaHeight) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, kVgaWidth - 1);
  if (x0 > x1) return;
  uint8_t pattern = kTiles[g_fill_pattern][y % 8];
  for (int byte = x0 / 8; byte <= x1 / 8; ++byte) {
    int first = std::max(x0, byte * 8) - byte * 8;
    int last = std::min(x1, byte * 8 + 7) - byte * 8;
    uint8_t span = static_cast<uint8_t>((0xFF >> first) & (0xFF << (7 - last)));
    int offset = y * kRowBytes + byte;
    write_masked(offset, static_cast<uint8_t>(span & pattern), g_fill_colour);
    write_masked(offset, static_cast<uint8_t>(span & ~pattern), kBackground);
  }
}

void draw_line(int x1, int y1, int x2, int y2) {
  int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    plot(x1, y1, g_colour);
    if (x1 == x2 && y1 == y2) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

// The angular range of a slice: start in 0..359, end above it (at most 360 more).
struct Sweep {
  double start;
  double end;
  bool contains(double a) const { return (a >= start && a <= end) || (a + 360 >= start && a + 360 <= end); }
};

Sweep make_sweep(int start_angle, int end_angle) {
  int s = ((start_angle % 360) + 360) % 360;
  int e = ((end_angle % 360) + 360) % 360;
  if (e <= s) e += 360;
  return Sweep{static_cast<double>(s), static_cast<double>(e)};
}

double angle_of(int dx, int dy) {
  double a = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 180.0 / M_PI;
  return a < 0 ? a + 360 : a;
}

int round_to_int(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

void bgi_drawing_defaults() {
  g_colour = 15;
  g_fill_pattern = kSolidFill;
  g_fill_colour = 15;
}

void setcolor(int colour) { g_colour = colour & 0x0F; }
int getcolor() { return g_colour; }

void setfillstyle(int pattern, int colour) {
  if (pattern < kEmptyFill || pattern > kCloseDotFill) {
    bgi_set_result(kGrError);
    return;
  }
  g_fill_pattern = pattern;
  g_fill_colour = colour & 0x0F;
}

const uint8_t* bgi_fill_tile(int pattern) {
  if (pattern < kEmptyFill || pattern > kCloseDotFill) return nullptr;
  return kTiles[pattern];
}

void line(int x1, int y1, int x2, int y2) {
  DrawSession session;
  draw_line(x1, y1, x2, y2);
}

void pieslice(int x, int y, int start_angle, int end_angle, int radius) {
  if (radius < 0) return;
  DrawSession session;
  Sweep sweep = make_sweep(start_angle, end_angle);
  long limit = static_cast<long>(radius) * radius + radius;  // about (r + 1/2) squared
  for (int dy = -radius; dy <= radius; ++dy) {
    int run_start = 0;
    bool in_run = false;
    for (int dx = -radius; dx <= radius + 1; ++dx) {
      bool inside = dx <= radius && static_cast<long>(dx) * dx + static_cast<long>(dy) * dy <= limit &&
                    ((dx == 0 && dy == 0) || sweep.contains(angle_of(dx, -dy)));
      if (inside && !in_run) run_start = dx;
      if (!inside && in_run) fill_span(y + dy, x + run_start, x + dx - 1);
      in_run = inside;
    }
  }
  // The arc by the midpoint circle, its points kept where they lie in the sweep.
  int px = radius, py = 0, err = 1 - radius;
  while (px >= py) {
    const int pts[8][2] = {{px, py}, {py, px}, {-py, px}, {-px, py}, {-px, -py}, {-py, -px}, {py, -px}, {px, -py}};
    for (const auto& p : pts)
      if (sweep.contains(angle_of(p[0], p[1]))) plot(x + p[0], y - p[1], g_colour);
    ++py;
    if (err < 0) {
      err += 2 * py + 1;
    } else {
      --px;
      err += 2 * (py - px) + 1;
    }
  }
  double s = sweep.start * M_PI / 180, e = sweep.end * M_PI / 180;
  draw_line(x, y, x + round_to_int(radius * std::cos(s)), y - round_to_int(radius * std::sin(s)));
  draw_line(x, y, x + round_to_int(radius * std::cos(e)), y - round_to_int(radius * std::sin(e)));
}

void fillpoly(int count, const int* points) {
  if (count < 2 || points == nullptr) return;
  DrawSession session;
  int top = points[1], bottom = points[1];
  for (int i = 1; i < count; ++i) {
    top = std::min(top, points[2 * i + 1]);
    bottom = std::max(bottom, points[2 * i + 1]);
  }
  top = std::max(top, 0);
  bottom = std::min(bottom, kVgaHeight - 1);
  std::vector<double> crossings;
  for (int y = top; y <= bottom; ++y) {
    crossings.clear();
    for (int i = 0; i < count; ++i) {
      int x1 = points[2 * i], y1 = points[2 * i + 1];
      int x2 = points[2 * ((i + 1) % count)], y2 = points[2 * ((i + 1) % count) + 1];
      if (y1 == y2) continue;
      if (y < std::min(y1, y2) || y >= std::max(y1, y2)) continue;  // half-open: shared vertices count once
      crossings.push_back(x1 + static_cast<double>(y - y1) * (x2 - x1) / (y2 - y1));
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t i = 0; i + 1 < crossings.size(); i += 2)
      fill_span(y, static_cast<int>(std::ceil(crossings[i])), static_cast<int>(std::floor(crossings[i + 1])));
  }
  for (int i = 0; i < count; ++i) {
    int j = (i + 1) % count;
    draw_line(points[2 * i], points[2 * i + 1], points[2 * j], points[2 * j + 1]);
  }
}
