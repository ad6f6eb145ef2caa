#include "stock/note_deletion.h"

#include "forms/lookup_field.h"
#include "screen/fixed_text.h"
#include "tables/open_table.h"
#include "stock/stock_fields.h"
#include "stock/stock_messages.h"

NoteDeletion::NoteDeletion(TableId table_id_, const char* control)
    : chosen_position(0), table_id(table_id_), mode(DeletionMode::kLossRecord), table{}, columns{}, key{}, note{} {
  // The mode byte may be 0 (a loss): the columns follow it all the same.
  if (control) {
    mode = static_cast<DeletionMode>(control[0]);
    copy_text(columns, sizeof columns, control + 1);
  }
  copy_text(table, sizeof table, table_name(table_id));
}

int NoteDeletion::choose() {
  LookupField lookup(10, table, columns, "A");
  if (lookup.lookup_run() != 1) return 0;
  chosen_position = lookup.lookup_result_position();
  if (chosen_position == -1) {
    show_error(kEngineNotFound);
    return 0;
  }
  copy_text(key, sizeof key, lookup.lookup_result_text());
  if (mode == DeletionMode::kLossRecord) {
    (void)lookup.lookup_delete_entry();
    return 0;
  }
  return confirm_deletion() ? 1 : 0;
}

bool NoteDeletion::delete_note() {
  OpenTable notes;
  if (!ok(notes.open(table))) return false;
  TableHandle t = notes.table();
  RecordHandle r = notes.record();
  return ok(recbuf_empty(r)) && ok(put_alpha(r, note_field::kNumber, key)) &&
         ok(search_field(t, r, note_field::kNumber, 0)) && ok(record_get(t, r)) &&
         ok(get_alpha(r, note_field::kGoodsNumber, 15, note.goods)) && ok(get_double(r, note_field::kPrice, &note.price)) &&
         ok(get_double(r, note_field::kQuantity, &note.quantity)) &&
         ok(get_double(r, note_field::kCovered, &note.covered)) && ok(get_date(r, note_field::kDate, &note.date)) &&
         ok(record_delete(t));
}

void NoteDeletion::note_deletion_run() {
  if (choose() != 1) return;
  if (!delete_note()) return;
  StockUpdate stock(failure_);
  if (mode == DeletionMode::kStockInNote) stock.take_back_stock_in(note);
  if (mode == DeletionMode::kStockOutNote) stock.take_back_stock_out(note);
}
