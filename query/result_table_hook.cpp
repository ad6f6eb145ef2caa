/*
 * Keeps one process-wide function pointer and passes each filled table on to it; while it is null,
 * nothing happens.
 */
#include "query/result_table_hook.h"

namespace {
ResultTableHook g_hook = nullptr;
}  // namespace

void set_result_table_hook(ResultTableHook hook) { g_hook = hook; }

bool result_table_hook_set() { return g_hook != nullptr; }

void result_table_filled(const char* kind, const char* table, const char* const* labels, int16_t count) {
  if (g_hook) g_hook(kind, table, labels, count);
}
