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

// For tests of start-up failures: the next registration or mode set fails.
void bgi_fail_next_register(bool fail);
void bgi_fail_next_init(bool fail);
