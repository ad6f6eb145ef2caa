/*
 * Runs the record form either for a new note or for a change to an existing record. The
 * constructor turns the mode byte into chosen_position and stock_kind, and note_entry_run takes
 * its route from chosen_position. A new note is edited, checked, booked against the stock and
 * appended; a change starts with the pick list and ends in an update. Both routes write inside a
 * UnitOfWork and give up at the first recorded failure.
 */
#include "stock/note_entry.h"

#include "forms/lookup_field.h"
#include "forms/value_text.h"
#include "screen/fixed_text.h"
#include "stock/stock_fields.h"
#include "stock/stock_messages.h"
#include "tables/unit_of_work.h"

NoteEntry::NoteEntry(TableId table, const char* control)
    : chosen_position(1), lookup_columns{}, stock_kind(StockKind::kNone), table_id(table) {
  // A null control counts as mode 0, a new record without stock movement.
  const auto mode = static_cast<EntryMode>(control ? control[0] : 0);
  if (control) copy_text(lookup_columns, sizeof lookup_columns, control + 1);
  // Here chosen_position serves as a route flag: 0 leads to new_record, while the initial 1 leads
  // to change, which replaces it with the position picked.
  if (mode != EntryMode::kChange) chosen_position = 0;
  if (mode == EntryMode::kNewStockIn) stock_kind = StockKind::kIn;
  if (mode == EntryMode::kNewStockOut) stock_kind = StockKind::kOut;
  form_set_frame(FormFrame{144, 64, 496, 356, 19});
  form_open(table, false);
}

NoteEntry::~NoteEntry() { redraw_work_area(); }

// A field missing from the form leaves the default in values. The covered quantity is not read
// here; it comes back through take_note_values.
NoteValues NoteEntry::note_values() {
  NoteValues values;
  if (FormField* f = field_of(note_field::kGoodsNumber)) copy_text(values.goods, sizeof values.goods, f->text.get());
  if (FormField* f = field_of(note_field::kPrice)) values.price = f->number;
  if (FormField* f = field_of(note_field::kQuantity)) values.quantity = f->number;
  if (FormField* f = field_of(note_field::kDate)) values.date = f->date;
  return values;
}

// The delivered quantity and field 7 go back into the note before it is stored.
void NoteEntry::take_note_values(const NoteValues& values) {
  if (FormField* f = field_of(note_field::kQuantity)) {
    f->number = values.quantity;
    format_number(values.quantity, f->text.get(), f->width + 1u);
  }
  if (FormField* f = field_of(note_field::kCovered)) {
    f->number = values.covered;
    // The user may have left this field empty, so the blank mark must go. The quantity needs no
    // such step, because quantity_refused has already turned blanks away.
    f->blank = false;
    format_number(values.covered, f->text.get(), f->width + 1u);
  }
}

// False can also mean a failure, so the caller has to test failed() afterwards. The search key is
// put into the form's own record buffer, which new_record empties again before form_store.
bool NoteEntry::duplicate_number() {
  if (failed() || field_count() == 0) return false;
  if (!ok(put_alpha(record(), 1, field(0).text.get()))) return false;
  return search_field(table(), record(), 1, 0) == 0;
}

bool NoteEntry::quantity_refused() {
  if (stock_kind == StockKind::kNone) return false;
  FormField* f = field_of(note_field::kQuantity);
  if (!f || (!f->blank && f->number > 0)) return false;
  show_bad_quantity(f->label);
  return true;
}

void NoteEntry::new_record() {
  form_clear(true);
  for (;;) {
    if (form_edit() != FormAnswer::kSave || failed()) return;
    // Checked before the unit begins, so no tables are held while the message waits for a key. The
    // form is not cleared again, and the user goes on with the values typed.
    if (quantity_refused()) continue;
    // The number check, the stock, the shortages, the note and CHANFLAG are one
    // unit: another program's note waits for it, and a failure or a kill
    // anywhere leaves all of them as they were.
    UnitOfWork unit;
    if (stock_kind != StockKind::kNone) {
      if (!ok(unit.begin({table_id, kStore, kShortage, kChangeFlags}))) return;
    } else if (!ok(unit.begin({table_id, kChangeFlags}))) {
      return;
    }
    if (duplicate_number()) {
      // The unit is given up first, so that it does not stay open while the message waits for a
      // key.
      unit.abandon();
      show_duplicate_key(field(0).label);
      continue;
    }
    if (failed()) return;
    if (stock_kind != StockKind::kNone) {
      NoteValues values = note_values();
      StockUpdate stock(failure());
      if (stock_kind == StockKind::kIn) {
        stock.stock_in(&values);
      } else {
        stock.stock_out(&values);
      }
      if (failed()) return;
      // Must come before form_store, which takes the record's values from the form.
      take_note_values(values);
    }
    if (!ok(recbuf_empty(record()))) return;
    if (form_store() != 0 || failed()) return;
    if (!ok(record_append(table(), record()))) return;
    form_mark_changed(table_id);
    if (!failed()) ok(unit.commit());
    return;
  }
}

// Changes a record without touching the stock: no StockUpdate runs, and the unit names just the
// record's own table and the change flags.
void NoteEntry::change() {
  // The pick list has the table to itself while it runs.
  form_release_table();
  {
    LookupField lookup(10, table_name(table_id), lookup_columns, field(0).label);
    if (lookup.lookup_run() != 1) return;
    chosen_position = lookup.lookup_result_position();
  }
  if (form_reopen_table() || form_goto(chosen_position) || form_load()) return;
  if (form_edit() != FormAnswer::kSave || failed()) return;
  UnitOfWork unit;
  if (!ok(unit.begin({table_id, kChangeFlags}))) return;
  // record_update takes no position, so the chosen record is made current again inside the unit
  // before it is overwritten.
  if (form_store() || form_goto(chosen_position)) return;
  if (!ok(record_update(table(), record()))) return;
  form_mark_changed(table_id);
  if (!failed()) ok(unit.commit());
}

void NoteEntry::note_entry_run() {
  if (failed()) return;
  if (chosen_position != 0) {
    change();
  } else {
    new_record();
  }
}
