// Random table sources (the installer's data/tables/*.tbl) through their reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_folder.h"
#include "tools/install/install_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz_file("TABLE.tbl", data, size);
  TableSource source;
  std::string error;
  if (read_table_source(path, &source, &error)) (void)category_directory(source.category);
  return 0;
}
