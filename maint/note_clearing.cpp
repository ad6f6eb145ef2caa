/*
 * Empties one note table after a yes, and reports success only when the engine did so.
 */
#include "maint/note_clearing.h"

#include "maint/maint_dialogs.h"
#include "platform/engine/engine.h"
#include "screen/key_source.h"
#include "tables/error_code.h"

NoteClearing::NoteClearing(TableId table_id_) : table_id(table_id_) {}

int16_t NoteClearing::clearing_run() {
  Window w = maint_window(150, 200, 4);
  window_open(&w);
  window_text(&w, 30, 40, "是否决定清理[y/n] ? ", 15);
  // Both n and Esc count as a refusal, and the table is not touched.
  bool confirmed = read_yes_no_esc() == 1;
  window_close(&w);
  if (!confirmed) return 1;
  if (show_error(table_empty(table_name(table_id))) != 0) return 1;
  show_maint_done("清理数据库已完成");
  return 0;
}
