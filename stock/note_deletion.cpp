#include "stock/note_deletion.h"

#include "forms/lookup_field.h"
#include "screen/fixed_text.h"
#include "stock/stock_fields.h"
#include "stock/stock_messages.h"
#include "tables/open_table.h"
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
         ok(get_alpha(r, note_field::kGoodsNumber, 15, note.goods)) &&
         ok(get_double(r, note_field::kPrice, &note.price)) &&
         ok(get_double(r, note_field::kQuantity, &note.quantity)) &&
         ok(get_double(r, note_field::kCovered, &note.covered)) && ok(get_date(r, note_field::kDate, &note.date)) &&
         ok(record_delete(t));
}

bool NoteDeletion::delete_and_take_back() {
  const bool takes_back = mode == DeletionMode::kStockInNote || mode == DeletionMode::kStockOutNote;
  const Movement movement = mode == DeletionMode::kStockInNote ? Movement::kBackIn : Movement::kBackOut;
  bool asked = false, book_shortage = false;
  // A failure's box waits until the unit has been let go.
  HeldFailureBox held(failure_);
  for (;;) {
    // The note and its take-back are one unit: they go together or not at all.
    // The take-back's question is asked with the unit let go.
    UnitOfWork unit;
    if (!ok(unit.begin({table_id, kStore, kShortage}))) return false;
    if (!delete_note()) return false;
    MovementResult result;
    if (takes_back) {
      StockUpdate stock(failure_);
      const MovementRequest request{movement, note.quantity, note.covered, note.price, book_shortage};
      if (!stock.work_out(note.goods, request, &result)) return false;
      if (result.asks_shortage && !asked) {
        unit.abandon();
        book_shortage = show_stock_message(kStockAskShortage) == 1;
        asked = true;
        continue;
      }
      if (!stock.write(note, result)) return false;
    }
    if (!ok(unit.commit())) return false;
    for (int i = 0; i < result.message_count; ++i) show_stock_message(result.messages[i]);
    return true;
  }
}

void NoteDeletion::note_deletion_run() {
  if (choose() != 1) return;
  delete_and_take_back();
}
