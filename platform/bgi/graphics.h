// The subset of the graphics library the program calls: the linked EGA/VGA
// driver, entering and leaving the 640x480 16-colour mode, the result code, and
// (for the charts) colour, fill style, line, pie slice and filled polygon.
#pragma once
#include <cstdint>

enum BgiResult : int {
  kGrOk = 0,
  kGrNoInitGraph = -1,
  kGrNotDetected = -2,
  kGrInvalidDriver = -4,
  kGrInvalidMode = -10,
  kGrError = -11,
};

constexpr int kBgiDetect = 0;
constexpr int kBgiVga = 9;
constexpr int kBgiVgaHi = 2;

// Registers the driver linked into the program: its number (>= 0), or a negative result.
int bgi_register_linked_driver();
// Enters graphics mode (detection when *driver is kBgiDetect); a mode set clears
// display memory. The outcome is read with bgi_graph_result.
void bgi_init_graph(int* driver, int* mode, const char* path);
int bgi_graph_result();
void bgi_close_graph();
bool bgi_in_graphics_mode();

// Drawing, in the current colour and fill style, into the emulated adapter through
// its graphics controller (write mode 2, function replace), clipped to the screen.
// Coordinates are screen pixels; angles are degrees counter-clockwise from 3 o'clock.
// The mode set restores the defaults: colour 15, solid fill in colour 15.
enum FillPattern : int {
  kEmptyFill = 0,  // the background colour
  kSolidFill = 1,
  kLineFill = 2,        // ---
  kLtSlashFill = 3,     // ///
  kSlashFill = 4,       // /// thick
  kBkSlashFill = 5,     // \\\ thick
  kLtBkSlashFill = 6,   // \\\ (light)
  kHatchFill = 7,       // light hatch
  kXHatchFill = 8,      // heavy cross-hatch
  kInterleaveFill = 9,  // interleaving lines
  kWideDotFill = 10,    // widely spaced dots
  kCloseDotFill = 11,   // closely spaced dots
};

void setcolor(int colour);
int getcolor();
// An unknown pattern leaves the style as it was and sets the result kGrError.
void setfillstyle(int pattern, int colour);
void line(int x1, int y1, int x2, int y2);
// Filled with the fill style, outlined (arc and both radii) in the current colour.
void pieslice(int x, int y, int start_angle, int end_angle, int radius);
// points: x, y pairs; the polygon is closed, filled (even-odd, one scanline at a
// time) and outlined in the current colour.
void fillpoly(int count, const int* points);
// The 8 x 8 tile of a pattern (row 0 first, the top bit is the leftmost pixel);
// it is laid on screen coordinates, so neighbouring fills line up.
const uint8_t* bgi_fill_tile(int pattern);

// For tests of start-up failures: the next registration or mode set fails.
void bgi_fail_next_register(bool fail);
void bgi_fail_next_init(bool fail);
