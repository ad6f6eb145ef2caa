/*
 * Carries a stock-in or stock-out note into its goods' STORE record and shortage record, or
 * reverses a deleted one. The public methods hand a Direction to move_stock, which finds and reads
 * the STORE record, lets change_stock alter the buffer and writes it back. The shortage is settled
 * after that, except that a stock-out adds its shortfall inside change_stock. change_stock may
 * rewrite quantity and covered, so later steps must read the note again. Helpers without a result
 * report through failure_, which is tested before a record is written.
 */
#include "stock/stock_update.h"

#include "tables/open_table.h"
#include "stock/stock_fields.h"
#include "stock/stock_messages.h"
#include "tables/table_directory.h"

namespace {

// An alpha field copied from one buffer to another through a text of size bytes.
ErrorCode copy_alpha(RecordHandle from, FieldHandle from_field, RecordHandle to, FieldHandle to_field,
                     short size) {
  // The size passed in must not exceed these 32 bytes; the largest in use is 25.
  char text[32] = {};
  ErrorCode code = get_alpha(from, from_field, size, text);
  return code ? code : put_alpha(to, to_field, text);
}

}  // namespace

// Not found is tested before ok(), so an absent goods is an answer and not a failure with an error
// box. On kYes the table stands on the record but the buffer has only the key, hence the
// record_get in each caller; on kNo the buffer keeps the key for an append.
StockUpdate::Found StockUpdate::find_goods(TableHandle table, RecordHandle record, const char* goods) {
  if (!ok(recbuf_empty(record)) || !ok(put_alpha(record, 1, goods))) return Found::kFailed;
  ErrorCode code = search_field(table, record, 1, 0);
  if (code == kEngineNotFound) return Found::kNo;
  return ok(code) ? Found::kYes : Found::kFailed;
}

// The goods' name, model, origin, unit, maker and price as GOODS has them;
// a goods that GOODS lacks keeps what STORE has, without a word.
void StockUpdate::refresh_from_goods(RecordHandle store, const char* goods) {
  using namespace goods_field;
  OpenTable source;
  if (!ok(source.open(table_name(::kGoods)))) return;
  if (find_goods(source.table(), source.record(), goods) != Found::kYes) return;
  if (!ok(record_get(source.table(), source.record()))) return;
  RecordHandle r = source.record();
  double price = 0;
  // The chain stops at the first failure, which can leave the buffer half refreshed; move_stock
  // then skips the update, so STORE keeps its old record.
  ok(copy_alpha(r, kName, store, store_field::kName, 25)) &&
      ok(copy_alpha(r, kModel, store, store_field::kModel, 17)) &&
      ok(copy_alpha(r, kOrigin, store, store_field::kOrigin, 9)) &&
      ok(copy_alpha(r, kUnit, store, store_field::kUnit, 9)) &&
      ok(copy_alpha(r, kMaker, store, store_field::kMaker, 25)) && ok(get_double(r, kPrice, &price)) &&
      ok(put_double(store, store_field::kPrice, price));
}

void StockUpdate::change_stock(RecordHandle store, Direction direction, NoteValues* note) {
  using namespace store_field;
  refresh_from_goods(store, note->goods);
  double stock = 0;
  // refresh_from_goods returns nothing; if it failed, this ok() gives false even when the read
  // succeeds.
  if (!ok(get_double(store, kStock, &stock))) return;
  double q = note->quantity;
  switch (direction) {
    case Direction::kIn:
      stock += q;
      break;
    case Direction::kOut: {
      note->covered = q;
      // Only what is there can go out: a stock below 0 (left by a take-back)
      // delivers nothing and stays as it is, and the shortage grows by no more
      // than the request.
      double available = stock > 0 ? stock : 0;
      // With 30 in stock and 50 requested, covered stays 50, a shortage of 20 is added, quantity
      // becomes 30 and the stock ends at 0.
      if (q > available) {
        show_stock_message(kStockNotEnough);
        add_shortage(*note, q - available);
        if (failed()) return;
        q = available;
        note->quantity = q;
      }
      stock -= q;
      break;
    }
    // Part of the goods may have gone out since, so this can fall below 0: 5 less 8 gives -3.
    case Direction::kBackIn:
      stock -= q;
      break;
    case Direction::kBackOut:
      stock += q;
      break;
  }
  // The whole stock is valued at the note's price, so a stock of 40 at price 2 gives an amount of
  // 80 whatever earlier notes paid.
  if (!ok(put_double(store, kStock, stock)) || !ok(put_double(store, kAmount, note->price * stock))) return;
  double highest = 0, lowest = 0;
  if (!ok(get_double(store, kHighest, &highest)) || !ok(get_double(store, kLowest, &lowest))) return;
  if (stock > highest) show_stock_message(kStockTooHigh);
  if (stock < lowest) show_stock_message(kStockTooLow);
  // A take-back lowers the totals its note had raised: deleting a stock-in of 10 takes 10 from the
  // incoming totals and leaves the outgoing ones alone. For a stock-out, q is the delivered
  // quantity by now, not the request.
  bool incoming = direction == Direction::kIn || direction == Direction::kBackIn;
  double delta = direction == Direction::kIn || direction == Direction::kOut ? q : -q;
  const FieldHandle in_fields[3] = {kYearIn, kQuarterIn, kMonthIn};
  const FieldHandle out_fields[3] = {kYearOut, kQuarterOut, kMonthOut};
  for (FieldHandle field : incoming ? in_fields : out_fields) {
    double total = 0;
    if (!ok(get_double(store, field, &total)) || !ok(put_double(store, field, total + delta))) return;
  }
}

// Fills the buffer except for the goods number, which the caller's find_goods or record_get has
// put there. quantity is the new total, not a change, and the amount follows from it at the note's
// price, while the price field comes from GOODS.
void StockUpdate::fill_shortage(RecordHandle shortage, const NoteValues& note, double quantity) {
  using namespace shortage_field;
  {
    OpenTable source;
    if (!ok(source.open(table_name(::kGoods)))) return;
    const Found found = find_goods(source.table(), source.record(), note.goods);
    if (found == Found::kFailed) return;
    if (found == Found::kYes) {
      RecordHandle r = source.record();
      double price = 0;
      if (!ok(record_get(source.table(), r)) ||
          !ok(copy_alpha(r, goods_field::kName, shortage, kName, 25)) ||
          !ok(copy_alpha(r, goods_field::kModel, shortage, kModel, 17)) ||
          !ok(copy_alpha(r, goods_field::kOrigin, shortage, kOrigin, 9)) ||
          !ok(get_double(r, goods_field::kPrice, &price)) || !ok(put_double(shortage, kPrice, price)))
        return;
    }
  }
  ok(put_double(shortage, kQuantity, quantity)) && ok(put_double(shortage, kAmount, note.price * quantity)) &&
      ok(put_date(shortage, kDate, note.date));
}

void StockUpdate::add_shortage(const NoteValues& note, double quantity) {
  OpenTable shortages;
  if (!ok(shortages.open(table_name(kShortage)))) return;
  TableHandle t = shortages.table();
  RecordHandle r = shortages.record();
  const Found found = find_goods(t, r, note.goods);
  if (found == Found::kFailed) return;
  if (found == Found::kYes) {
    double had = 0;
    if (!ok(record_get(t, r)) || !ok(get_double(r, shortage_field::kQuantity, &had))) return;
    fill_shortage(r, note, had + quantity);
    if (!failed()) ok(record_update(t, r));
  } else {
    fill_shortage(r, note, quantity);
    if (!failed()) ok(record_append(t, r));
  }
}

StockUpdate::Moved StockUpdate::move_stock(Direction direction, NoteValues* note) {
  OpenTable store;
  if (!ok(store.open(table_name(kStore)))) return Moved::kFailed;
  const Found found = find_goods(store.table(), store.record(), note->goods);
  if (found == Found::kNo) return Moved::kNotInStore;
  if (found == Found::kFailed || !ok(record_get(store.table(), store.record()))) return Moved::kFailed;
  change_stock(store.record(), direction, note);
  if (failed() || !ok(record_update(store.table(), store.record()))) return Moved::kFailed;
  return Moved::kChanged;
}

void StockUpdate::stock_in(NoteValues* note) {
  const Moved moved = move_stock(Direction::kIn, note);
  if (moved == Moved::kFailed) return;
  if (moved == Moved::kNotInStore) show_stock_message(kStockNewGoods);
  OpenTable shortages;
  if (!ok(shortages.open(table_name(kShortage)))) return;
  TableHandle t = shortages.table();
  RecordHandle r = shortages.record();
  const Found found = find_goods(t, r, note->goods);
  if (found == Found::kFailed) return;
  if (found == Found::kNo) {
    // 0 tells take_back_stock_in that no shortage has to come back.
    note->covered = 0;
    return;
  }
  double lacking = 0;
  if (!ok(record_get(t, r)) || !ok(get_double(r, shortage_field::kQuantity, &lacking))) return;
  // Against a lack of 20, a delivery of 50 covers 20 and removes the record, and one of 8 covers 8
  // and leaves 12. Equality also removes it, so no shortage of 0 stays.
  if (note->quantity >= lacking) {
    note->covered = lacking;
    ok(record_delete(t));
  } else {
    note->covered = note->quantity;
    fill_shortage(r, *note, lacking - note->quantity);
    if (!failed()) ok(record_update(t, r));
  }
}

void StockUpdate::stock_out(NoteValues* note) {
  if (move_stock(Direction::kOut, note) != Moved::kNotInStore) return;
  // Nothing is delivered from a stock that does not hold the goods: the note
  // keeps the request in field 7, so that deleting it later finds no shortfall.
  note->covered = note->quantity;
  if (show_stock_message(kStockAskShortage) == 1) add_shortage(*note, note->quantity);
}

void StockUpdate::take_back_stock_in(const NoteValues& note) {
  NoteValues values = note;
  const Moved moved = move_stock(Direction::kBackIn, &values);
  if (moved == Moved::kFailed) return;
  if (moved == Moved::kNotInStore) {
    if (show_stock_message(kStockAskShortage) == 1) add_shortage(values, values.quantity);
    if (failed()) return;
  }
  if (values.covered != 0) add_shortage(values, values.covered);
}

void StockUpdate::take_back_stock_out(const NoteValues& note) {
  NoteValues values = note;
  const Moved moved = move_stock(Direction::kBackOut, &values);
  if (moved == Moved::kFailed) return;
  if (moved == Moved::kNotInStore) show_stock_message(kStockNewGoods);
  // Only a note that delivered less than was asked left a shortfall.
  double shortfall = values.covered - values.quantity;
  // A request of 50 that delivered 30 gives 20; a lack of 25 then falls to 5, and one of 20 or
  // less is deleted.
  if (shortfall <= 0) return;
  OpenTable shortages;
  if (!ok(shortages.open(table_name(kShortage)))) return;
  TableHandle t = shortages.table();
  RecordHandle r = shortages.record();
  if (find_goods(t, r, values.goods) != Found::kYes) return;
  double lacking = 0;
  if (!ok(record_get(t, r)) || !ok(get_double(r, shortage_field::kQuantity, &lacking))) return;
  if (shortfall >= lacking) {
    ok(record_delete(t));
  } else {
    fill_shortage(r, values, lacking - shortfall);
    if (!failed()) ok(record_update(t, r));
  }
}
