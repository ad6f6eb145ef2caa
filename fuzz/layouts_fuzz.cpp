// Random layouts files (STOREDOC.LAY) through their reader, and a table then
// opened under a name the file may have given a layout.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_folder.h"
#include "platform/engine/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    if (::chdir(fuzz_folder().c_str()) != 0 || engine_init() != 0) return false;
    const char* names[] = {"Code", "Price"};
    const char* types[] = {"A8", "N"};
    if (table_create_keyed("GOODS", 2, names, types, 1) != 0) return false;
    // Held open for the whole run, as another program would hold it: each
    // input's open and close then find the table's log in place instead of
    // making it and removing it again.
    static TableHandle held;
    return table_open("GOODS", &held, 0, 0) == 0;
  }();
  if (!ready) return 0;
  const std::string path = fuzz_file("STOREDOC.LAY", data, size);
  (void)engine_load_layouts(path.c_str());
  TableHandle t;
  if (table_open("GOODS", &t, 0, 0) == 0) table_close(t);
  engine_forget_layouts();
  return 0;
}
