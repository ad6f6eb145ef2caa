// Arbitrary bytes as a report file: indexed by the reader, drawn and walked
// through by the viewer with every key it knows, for both header sizes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/glyph_source.h"
#include "fuzz/scratch_dir.h"
#include "platform/clock/clock.h"
#include "platform/vga/vga.h"
#include "report/report_reader.h"
#include "report/report_viewer.h"
#include "screen/key_code.h"
#include "screen/window.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A folder of the process's own, the file removed after each input.
  static char name[36];
  static bool ready = [] {
    vga_reset();
    clock_use_virtual(true);
    if (!enter_scratch_dir("report-fuzz")) std::abort();
    (void)link_glyph_file();
    std::snprintf(name, sizeof name, "R%d.FIL", static_cast<int>(getpid()));
    return true;
  }();
  (void)ready;
  FILE* f = std::fopen(name, "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);

  static const KeyCode kKeys[] = {kKeyEnd,   kKeyHome, kKeyPgDn, kKeyPgDn, kKeyDown, kKeyDown, kKeyRight,
                                  kKeyRight, kKeyEnd,  kKeyUp,   kKeyUp,   kKeyPgUp, kKeyLeft, kKeyPgDn,
                                  kKeyDown,  kKeyEnd,  kKeyDown, kKeyPgUp, kKeyUp,   kKeyHome, 'x'};
  // The window stays closed: every row is still read and laid out, but not
  // drawn glyph by glyph, so many more files are tried.
  Window* window = window_create(144, 50, 496, 370, 7, 9);
  for (uint8_t header : {3, 5}) {
    ScreenOutput output(window);
    ReportReader reader(name);
    ReportViewer viewer(&output, &reader);
    if (reader.reader_open()) break;
    viewer.set_header_lines(header);
    if (viewer.viewer_load() == 0) {
      viewer.draw_page();
      for (KeyCode k : kKeys) viewer.viewer_key(k);
      // As far right as the widest line allows, one more step beeps.
      for (int i = 0; i <= reader.horizontal_limit() && i < 18; ++i) viewer.viewer_key(kKeyRight);
    }
    reader.reader_close();
  }
  window_destroy(window);
  unlink(name);
  return 0;
}
