#include "stock/note_deletion.h"

#include "forms/lookup_field.h"
#include "screen/fixed_text.h"
#include "tables/open_table.h"
#include "stock/stock_fields.h"
#include "stock/stock_messages.h"
#include "tables/unit_of_work.h"

NoteDeletion::NoteDeletion(TableId table_id_, const char* control)
    : chosen_position(0), table_id(table_id_), mode(DeletionMode::kLossRecord), table{}, columns{}, key{}, note{} {
  // The mode byte may be 0 (a loss): the columns follow it all the same.
  if (control) {
    mode = static_cast<DeletionMode>(control[0]);
    copy_text(columns, sizeof columns, control + 1);
  }
  copy_text(table, sizeof table, table_name(table_id));
}

bool NoteDeletion::delete_from_list(void* self, const char* key) {
  NoteDeletion* d = static_cast<NoteDeletion*>(self);
  d->failure_ = FirstFailure();  // a failure shown for one entry leaves the list usable
  copy_text(d->key, sizeof d->key, key);
  return d->delete_and_take_back();
}

int NoteDeletion::choose() {
  LookupField lookup(10, table, columns, "A");
  // Del in the list deletes a note as the deletion itself does: with its take-back.
  if (mode != DeletionMode::kLossRecord) lookup.set_deleter(&NoteDeletion::delete_from_list, this);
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

bool NoteDeletion::delete_and_take_back() {
  // The note and its take-back are one unit: they go together or not at all.
  UnitOfWork unit;
  if (!ok(unit.begin({table_id, kStore, kShortage}))) return false;
  if (!delete_note()) return false;
  StockUpdate stock(failure_);
  if (mode == DeletionMode::kStockInNote) stock.take_back_stock_in(note);
  if (mode == DeletionMode::kStockOutNote) stock.take_back_stock_out(note);
  if (failed()) return false;
  return ok(unit.commit());
}

void NoteDeletion::note_deletion_run() {
  if (choose() != 1) return;
  delete_and_take_back();
}
