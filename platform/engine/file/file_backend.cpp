// The table files' backend: one SQLite database per table (engine.h), its
// operations gathered from the files that carry them.
#include "platform/engine/backend.h"
#include "platform/engine/engine_state.h"

void file_table_ops(EngineBackend& b);
void file_cursor_ops(EngineBackend& b);
void file_search_ops(EngineBackend& b);
void file_unit_ops(EngineBackend& b);

namespace {

void set_busy_timeout(int milliseconds) {
  for (auto& t : engine_state().tables)
    if (t && t->backend == &file_backend()) sqlite3_busy_timeout(t->db.get(), milliseconds);
}

void finish() {}

EngineBackend make() {
  EngineBackend b{};
  file_table_ops(b);
  file_cursor_ops(b);
  file_search_ops(b);
  file_unit_ops(b);
  b.set_busy_timeout = set_busy_timeout;
  b.finish = finish;
  return b;
}

}  // namespace

const EngineBackend& file_backend() {
  static const EngineBackend backend = make();
  return backend;
}
