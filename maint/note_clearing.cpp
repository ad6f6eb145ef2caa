#include "maint/note_clearing.h"

#include "maint/maint_dialogs.h"
#include "platform/engine/engine.h"
#include "screen/colours.h"
#include "screen/key_source.h"
#include "tables/error_code.h"
#include "tables/open_table.h"
#include "tables/stock_log.h"

NoteClearing::NoteClearing(TableId table_id_) : table_id(table_id_) {}

int16_t NoteClearing::clearing_run() {
  Window w = maint_window(150, 200, kRed);
  window_open(&w);
  window_text(&w, 30, 40, "是否决定清理[y/n] ? ", kWhite);
  bool confirmed = read_yes_no_esc() == 1;
  window_close(&w);
  if (!confirmed) return 1;
  // How many notes go, for the ledger check, which otherwise takes their
  // movements in STORE for a fault.
  long count = -1;
  {
    OpenTable notes;
    RecordNumber n = 0;
    if (notes.open(table_name(table_id)) == 0 && table_record_count(notes.table(), &n) == 0) count = n;
  }
  if (show_error(table_empty(table_name(table_id))) != 0) return 1;
  stock_log_notes_cleared(table_id, count);
  show_maint_done("清理数据库已完成");
  return 0;
}
