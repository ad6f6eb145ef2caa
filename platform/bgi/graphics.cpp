/*
 * Keeps the driver and mode state behind the graphics calls. Registration must have succeeded
 * before a mode set is accepted, and each mode set leaves its outcome in g_result. The two fail
 * flags force one failure and clear themselves when used.
 */
#include "platform/bgi/graphics.h"

#include "platform/bgi/drawing_state.h"
#include "platform/vga/vga.h"

namespace {
int g_result = kGrOk;
bool g_registered = false;
bool g_graphics = false;
bool g_fail_register = false;
bool g_fail_init = false;
}  // namespace

int bgi_register_linked_driver() {
  if (g_fail_register) {
    g_fail_register = false;
    g_result = kGrInvalidDriver;
    return kGrInvalidDriver;
  }
  g_registered = true;
  return kBgiVga;
}

void bgi_init_graph(int* driver, int* mode, const char* /*path*/) {
  if (g_fail_init || !g_registered) {
    g_fail_init = false;
    g_result = kGrNotDetected;
    return;
  }
  // Detection resolves to the one driver and mode accepted below and writes them back to the
  // caller.
  if (*driver == kBgiDetect) {
    *driver = kBgiVga;
    *mode = kBgiVgaHi;
  }
  if (*driver != kBgiVga || *mode != kBgiVgaHi) {
    g_result = kGrInvalidMode;
    return;
  }
  vga_reset();
  bgi_drawing_defaults();
  g_graphics = true;
  g_result = kGrOk;
}

void bgi_set_result(int result) { g_result = result; }

int bgi_graph_result() {
  int r = g_result;
  g_result = kGrOk;  // reading the result clears it, as the library does
  return r;
}

void bgi_close_graph() { g_graphics = false; }
bool bgi_in_graphics_mode() { return g_graphics; }
void bgi_fail_next_register(bool fail) { g_fail_register = fail; }
void bgi_fail_next_init(bool fail) { g_fail_init = fail; }
