// Random key scripts through the key source's decoder (with captions drawn into
// the emulated display) and through the compiler's decompiler and back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/glyph_source.h"
#include "fuzz/scratch_dir.h"
#include "platform/clock/clock.h"
#include "platform/vga/vga.h"
#include "screen/key_source.h"
#include "tools/keyscript/keyscript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    // A folder of its own for the glyph file the captions draw from.
    if (enter_scratch_dir("keyscript-fuzz")) (void)link_glyph_file();
    vga_reset();
    clock_use_virtual(true);
    return true;
  }();
  (void)ready;
  key_script_set_bytes(data, static_cast<uint32_t>(size));
  for (int i = 0; i < 1100; ++i) (void)next_script_key();  // past the end of any script

  std::string source = decompile_key_script(std::vector<uint8_t>(data, data + size));
  std::vector<uint8_t> bytes;
  std::string error;
  (void)compile_key_script(source, &bytes, &error);
  (void)compile_key_script(std::string(reinterpret_cast<const char*>(data), size), &bytes, &error);
  return 0;
}
