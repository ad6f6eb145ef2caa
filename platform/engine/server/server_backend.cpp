// The server's backend: the tables inside the installation on a PostgreSQL
// server (engine.h, pg_engine.h), its operations gathered from the files
// that carry them.
#include "platform/engine/backend.h"

void server_table_ops(EngineBackend& b);
void server_cursor_ops(EngineBackend& b);
void server_unit_ops(EngineBackend& b);
void server_state_ops(EngineBackend& b);
void server_select_ops(EngineBackend& b);
void server_sums_ops(EngineBackend& b);

namespace {

EngineBackend make() {
  EngineBackend b{};
  server_table_ops(b);
  server_cursor_ops(b);
  server_unit_ops(b);
  server_state_ops(b);
  server_select_ops(b);
  server_sums_ops(b);
  // A server table's rows come whole: no field is ever missing.
  b.fill_missing = [](Table&, Recbuf&, uint64_t, bool) { return short{0}; };
  return b;
}

}  // namespace

const EngineBackend& server_backend() {
  static const EngineBackend backend = make();
  return backend;
}
