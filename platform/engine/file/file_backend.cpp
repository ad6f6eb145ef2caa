// The table files' backend: one SQLite database per table (engine.h), its
// operations gathered from the files that carry them.
#include "platform/engine/backend.h"
#include "platform/engine/file/file_table.h"

void file_table_ops(EngineBackend& b);
void file_cursor_ops(EngineBackend& b);
void file_unit_ops(EngineBackend& b);
void file_select_ops(EngineBackend& b);

namespace {

// The backend check has to come before as_file, an unchecked static_cast; empty slots of the table
// list are skipped too.
void set_busy_timeout(int milliseconds) {
  for (auto& t : engine_state().tables)
    if (t && t->backend == &file_backend()) sqlite3_busy_timeout(as_file(*t).db.get(), milliseconds);
}

void finish() {}

// Starts from a zeroed struct, so an entry that nobody assigns stays null.
EngineBackend make() {
  EngineBackend b{};
  file_table_ops(b);
  file_cursor_ops(b);
  file_unit_ops(b);
  file_select_ops(b);
  b.fill_missing = [](Table& t, Recbuf& r, uint64_t fields, bool exactly) {
    FileTable& f = as_file(t);
    // The condition covers both tests: an exact request, or a buffer on the live row, reads the
    // fields asked for; otherwise f.wanted replaces them.
    return fill_missing(r, exactly || on_live_row(f, r) ? fields : f.wanted);
  };
  b.set_busy_timeout = set_busy_timeout;
  b.finish = finish;
  return b;
}

}  // namespace

bool is_file(const Table& t) { return t.backend == &file_backend(); }

const EngineBackend& file_backend() {
  // Built once, at the first call. Its address identifies the backend in is_file, so callers must
  // keep the reference, not a copy.
  static const EngineBackend backend = make();
  return backend;
}
