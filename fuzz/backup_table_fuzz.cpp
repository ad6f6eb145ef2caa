// Random table files read as a restore reads a backup: opened through the
// engine, its layout read, every record read and checked against its fields.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_folder.h"
#include "platform/engine/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = engine_init() == 0;
  if (!ready) return 0;
  const std::string folder = fuzz_folder();
  for (const char* companion : {"-wal", "-shm", "-unit"}) std::remove((folder + "/BACKUP.DB" + companion).c_str());
  fuzz_file("BACKUP.DB", data, size);
  const std::string name = folder + "/BACKUP";
  TableHandle t;
  if (table_open(name.c_str(), &t, 0, 0) != 0) return 0;
  short fields = 0;
  (void)table_field_count(t, &fields);
  for (short f = 1; f <= fields; ++f) {
    char text[26], type[6];
    (void)field_name(t, f, sizeof text, text);
    (void)field_type(t, f, sizeof type, type);
  }
  RecordHandle r;
  if (recbuf_open(t, &r) == 0) {
    int records = 0;
    for (short rc = record_first(t); rc == 0 && records < 1000; rc = record_next(t), ++records) {
      if (record_get(t, r) != 0) break;
      FieldHandle bad = 0;
      (void)record_check(r, &bad);
      char text[256];
      (void)get_alpha(r, 1, sizeof text, text);
    }
    recbuf_close(r);
  }
  table_close(t);
  return 0;
}
