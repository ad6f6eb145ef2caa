// Arbitrary spool bytes through the printer model, and its pages as text.
#include <cstddef>
#include <cstdint>

#include "tools/print/printer_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Printout printout = model_printout(data, size);
  // The traps state what the model promises for any input, and end the process even in a build
  // without sanitizers.
  if (printout.columns != kModelNarrowColumns && printout.columns != kModelWideColumns) __builtin_trap();
  for (const PrintedPage& page : printout.pages) {
    if (page.lines.size() > static_cast<size_t>(kModelPageLines)) __builtin_trap();
    for (const PrintedLine& line : page.lines) {
      for (const PrintedChar& c : line.chars) {
        // A character may span several columns, so its right edge is checked, not just its start.
        if (c.column < 0 || c.column + c.columns > kModelWideColumns) __builtin_trap();
      }
    }
    (void)page_text(page);
  }
  return 0;
}
