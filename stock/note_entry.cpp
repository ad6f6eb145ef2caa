#include "stock/note_entry.h"

#include <cstring>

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

namespace {

// The typed text and value of a field that storing a note may change (the
// delivered quantity, field 7), kept so that a failed store gives it back.
struct KeptField {
  FormField* field = nullptr;
  char text[48] = {};
  double number = 0;
  bool blank = false;
  explicit KeptField(FormField* f) : field(f) {
    if (!f) return;
    copy_text(text, sizeof text, f->text.get());
    number = f->number;
    blank = f->blank;
  }
  void restore() const {
    if (!field) return;
    copy_text(field->text.get(), field->width + 1u, text);
    field->number = number;
    field->blank = blank;
  }
};

}  // namespace

bool NoteEntry::own_note_stored() {
  const NoteValues typed = note_values();
  char goods[25] = {};
  double price = 0, quantity = 0, requested = 0;
  DateValue date = 0;
  RecordHandle r = record();
  if (record_get(table(), r) != 0 || get_alpha(r, note_field::kGoodsNumber, sizeof goods, goods) != 0 ||
      get_double(r, note_field::kPrice, &price) != 0 || get_double(r, note_field::kQuantity, &quantity) != 0 ||
      get_date(r, note_field::kDate, &date) != 0)
    return false;
  // A stock-out note keeps the request in field 7 and the delivery in field 6.
  if (stock_kind == StockKind::kOut && get_double(r, note_field::kCovered, &requested) != 0) return false;
  const double stored_request = stock_kind == StockKind::kOut ? requested : quantity;
  return std::strcmp(goods, typed.goods) == 0 && price == typed.price && stored_request == typed.quantity &&
         date == typed.date;
}

NoteEntry::Stored NoteEntry::store_note() {
  const Movement movement = stock_kind == StockKind::kIn ? Movement::kIn : Movement::kOut;
  bool asked = false, book_shortage = false;
  for (;;) {
    // The number check, the stock, the shortages, the note and CHANFLAG are one
    // unit: another program's note waits for it, and a failure or a kill
    // anywhere leaves all of them as they were. It is never open while a box
    // waits for a key.
    UnitOfWork unit;
    if (stock_kind != StockKind::kNone) {
      if (!ok(unit.begin({table_id, kStore, kShortage, kChangeFlags}))) return Stored::kFailed;
    } else if (!ok(unit.begin({table_id, kChangeFlags}))) {
      return Stored::kFailed;
    }
    if (duplicate_number()) {
      if (commit_unsure_ && own_note_stored()) {
        commit_unsure_ = false;
        return Stored::kDone;
      }
      unit.abandon();
      return failed() ? Stored::kFailed : Stored::kDuplicate;
    }
    if (failed()) return Stored::kFailed;
    MovementResult result;
    if (stock_kind != StockKind::kNone) {
      NoteValues values = note_values();
      StockUpdate stock(failure());
      // A new note has covered no shortage yet.
      const MovementRequest request{movement, values.quantity, 0, values.price, book_shortage};
      if (!stock.work_out(values.goods, request, &result)) return Stored::kFailed;
      if (result.asks_shortage && !asked) {
        // Asked with the unit let go; the stock is read again afterwards.
        unit.abandon();
        book_shortage = show_stock_message(kStockAskShortage) == 1;
        asked = true;
        continue;
      }
      if (!stock.write(values, result)) return Stored::kFailed;
      values.quantity = result.delivered;
      values.covered = result.covered;
      take_note_values(values);
    }
    if (!ok(recbuf_empty(record()))) return Stored::kFailed;
    if (form_store() != 0 || failed()) return Stored::kFailed;
    if (!ok(record_append(table(), record()))) return Stored::kFailed;
    form_mark_changed(table_id);
    if (failed()) return Stored::kFailed;
    const ErrorCode committed = unit.commit();
    if (!ok(committed)) {
      // A lost connection may have taken the answer of a commit that the
      // server kept: the next attempt looks for this very note first.
      commit_unsure_ = committed == kEngineHardwareError;
      return Stored::kFailed;
    }
    commit_unsure_ = false;
    for (int i = 0; i < result.message_count; ++i) show_stock_message(result.messages[i]);
    return Stored::kDone;
  }
}

void NoteEntry::new_record() {
  form_clear(true);
  for (;;) {
    if (form_edit() != FormAnswer::kSave || failed()) return;
    if (quantity_refused()) continue;
    const KeptField quantity(field_of(note_field::kQuantity));
    const KeptField covered(field_of(note_field::kCovered));
    Stored stored;
    {
      // A failure's box waits until the note's unit has been let go.
      HeldFailureBox held(failure());
      stored = store_note();
    }
    switch (stored) {
      case Stored::kDone: return;
      case Stored::kDuplicate: show_duplicate_key(field(0).label); continue;
      case Stored::kFailed:
        // The error box has been shown and nothing of the note is stored: the
        // form comes back with what was typed, to be stored once the cause is gone.
        quantity.restore();
        covered.restore();
        form_recover();
        continue;
    }
  }
}

void NoteEntry::change() {
  // The pick list has the table to itself while it runs.
  form_release_table();
  {
    LookupField lookup(10, table_name(table_id), lookup_columns, field(0).label);
    if (lookup.lookup_run() != 1) return;
    chosen_position = lookup.lookup_result_position();
  }
  if (form_reopen_table() || form_goto(chosen_position) || form_load()) return;
  // The record is found again by the key it had, under the unit's lock: another
  // program's appends and deletions move the positions of the records.
  char loaded_key[256] = {};
  if (field_count() > 0) copy_text(loaded_key, sizeof loaded_key, field(0).text.get());
  for (;;) {
    if (form_edit() != FormAnswer::kSave || failed()) return;
    {
      HeldFailureBox held(failure());
      UnitOfWork unit;
      if (ok(unit.begin({table_id, kChangeFlags})) && ok(recbuf_empty(record())) &&
          ok(put_alpha(record(), 1, loaded_key)) && ok(search_field(table(), record(), 1, 0)) && form_store() == 0 &&
          ok(record_update(table(), record()))) {
        form_mark_changed(table_id);
        if (!failed() && ok(unit.commit())) return;
      }
    }
    // The error box has been shown and the record is as it was: the form
    // comes back with the typed values.
    form_recover();
  }
}

void NoteEntry::note_entry_run() {
  if (failed()) return;
  if (chosen_position != 0) {
    change();
  } else {
    new_record();
  }
}
