/*
 * Feeds the figures of STORE and LACKGOOD to stock_movement() and carries its result back into
 * both tables. work_out() reads and computes without writing; write() then touches each table only
 * if the result asks for it. The result holds the new stock and shortage as absolute figures, not
 * changes, so both calls belong in one unit of work, or a movement booked in between would be
 * overwritten. Errors collect in the shared FirstFailure.
 */
#include "stock/stock_update.h"

#include "stock/stock_fields.h"
#include "tables/open_table.h"
#include "tables/table_directory.h"

namespace {

// An alpha field copied from one buffer to another through a text of size bytes.
ErrorCode copy_alpha(RecordHandle from, FieldHandle from_field, RecordHandle to, FieldHandle to_field, short size) {
  // size is the room given to get_alpha() and must not exceed these 32 bytes; the largest in use
  // is 25.
  char text[32] = {};
  ErrorCode code = get_alpha(from, from_field, size, text);
  return code ? code : put_alpha(to, to_field, text);
}

}  // namespace

// Leaves the goods number in the emptied buffer; after a match the caller still has to fetch the
// record with record_get(). Not found is an ordinary answer here and does not reach ok().
StockUpdate::Found StockUpdate::find_goods(TableHandle table, RecordHandle record, const char* goods) {
  if (!ok(recbuf_empty(record)) || !ok(put_alpha(record, 1, goods))) return Found::kFailed;
  ErrorCode code = search_field(table, record, 1, 0);
  if (code == kEngineNotFound) return Found::kNo;
  return ok(code) ? Found::kYes : Found::kFailed;
}

bool StockUpdate::read_figures(const char* goods, StockFigures* figures) {
  *figures = StockFigures();
  {
    OpenTable store;
    if (!ok(store.open(table_name(kStore)))) return false;
    const Found found = find_goods(store.table(), store.record(), goods);
    if (found == Found::kFailed) return false;
    if (found == Found::kYes) {
      RecordHandle r = store.record();
      if (!ok(record_get(store.table(), r)) || !ok(get_double(r, store_field::kStock, &figures->stock)) ||
          !ok(get_double(r, store_field::kHighest, &figures->highest)) ||
          !ok(get_double(r, store_field::kLowest, &figures->lowest)))
        return false;
      // Set only after all three figures are read. A goods absent from STORE keeps zeros and
      // in_store false, which stock_movement() treats as a case of its own.
      figures->in_store = true;
    }
  }
  OpenTable shortages;
  if (!ok(shortages.open(table_name(kShortage)))) return false;
  const Found found = find_goods(shortages.table(), shortages.record(), goods);
  if (found == Found::kFailed) return false;
  if (found == Found::kYes) {
    if (!ok(record_get(shortages.table(), shortages.record())) ||
        !ok(get_double(shortages.record(), shortage_field::kQuantity, &figures->shortage)))
      return false;
    figures->has_shortage = true;
  }
  return true;
}

// The goods' name, model, origin, unit, maker and price as GOODS has them;
// a goods that GOODS lacks keeps what STORE has, without a word.
void StockUpdate::refresh_from_goods(RecordHandle store, const char* goods) {
  using namespace goods_field;
  OpenTable source;
  if (!ok(source.open(table_name(::kGoods)))) return;
  // A failed search is already recorded in failure_. As this method returns nothing, write_store()
  // has to test failed() before it goes on.
  if (find_goods(source.table(), source.record(), goods) != Found::kYes) return;
  if (!ok(record_get(source.table(), source.record()))) return;
  RecordHandle r = source.record();
  double price = 0;
  ok(copy_alpha(r, kName, store, store_field::kName, 25)) &&
      ok(copy_alpha(r, kModel, store, store_field::kModel, 17)) &&
      ok(copy_alpha(r, kOrigin, store, store_field::kOrigin, 9)) &&
      ok(copy_alpha(r, kUnit, store, store_field::kUnit, 9)) &&
      ok(copy_alpha(r, kMaker, store, store_field::kMaker, 25)) && ok(get_double(r, kPrice, &price)) &&
      ok(put_double(store, store_field::kPrice, price));
}

bool StockUpdate::write_store(const NoteValues& note, const MovementResult& result) {
  using namespace store_field;
  OpenTable store;
  if (!ok(store.open(table_name(kStore)))) return false;
  const TableHandle t = store.table();
  const RecordHandle r = store.record();
  // The figures were read inside the same unit: the record is there.
  const Found found = find_goods(t, r, note.goods);
  // Passing the code to ok() turns a missing record into a recorded failure; otherwise write()
  // would return false with no error to show.
  if (found == Found::kNo) ok(kEngineNotFound);
  if (found != Found::kYes || !ok(record_get(t, r))) return false;
  refresh_from_goods(r, note.goods);
  if (failed() || !ok(put_double(r, kStock, result.new_stock)) || !ok(put_double(r, kAmount, result.amount)))
    return false;
  const FieldHandle in_fields[3] = {kYearIn, kQuarterIn, kMonthIn};
  const FieldHandle out_fields[3] = {kYearOut, kQuarterOut, kMonthOut};
  // A stock-out of 30 adds 30 to fields 16, 18 and 20; taking that note back adds -30 to the same
  // three.
  for (FieldHandle field : result.incoming_periods ? in_fields : out_fields) {
    double total = 0;
    if (!ok(get_double(r, field, &total)) || !ok(put_double(r, field, total + result.period_delta))) return false;
  }
  return ok(record_update(t, r));
}

void StockUpdate::fill_shortage(RecordHandle shortage, const NoteValues& note, double quantity) {
  using namespace shortage_field;
  {
    OpenTable source;
    if (!ok(source.open(table_name(::kGoods)))) return;
    const Found found = find_goods(source.table(), source.record(), note.goods);
    if (found == Found::kFailed) return;
    // A goods missing from GOODS keeps the texts and price already in the buffer, which are blank
    // for a new record.
    if (found == Found::kYes) {
      RecordHandle r = source.record();
      double price = 0;
      if (!ok(record_get(source.table(), r)) || !ok(copy_alpha(r, goods_field::kName, shortage, kName, 25)) ||
          !ok(copy_alpha(r, goods_field::kModel, shortage, kModel, 17)) ||
          !ok(copy_alpha(r, goods_field::kOrigin, shortage, kOrigin, 9)) ||
          !ok(get_double(r, goods_field::kPrice, &price)) || !ok(put_double(shortage, kPrice, price)))
        return;
    }
  }
  ok(put_double(shortage, kQuantity, quantity)) && ok(put_double(shortage, kAmount, note.price * quantity)) &&
      ok(put_date(shortage, kDate, note.date));
}

bool StockUpdate::write_shortage(const NoteValues& note, const MovementResult& result) {
  OpenTable shortages;
  if (!ok(shortages.open(table_name(kShortage)))) return false;
  const TableHandle t = shortages.table();
  const RecordHandle r = shortages.record();
  const Found found = find_goods(t, r, note.goods);
  if (found == Found::kFailed) return false;
  switch (result.shortage) {
    case ShortageWrite::kNone: return true;
    // The record deleted is the one the search has just found; one already gone counts as done.
    case ShortageWrite::kDelete: return found == Found::kNo || ok(record_delete(t));
    case ShortageWrite::kUpdate:
    case ShortageWrite::kAppend:
      // The search chooses between rewriting and appending, not the kUpdate or kAppend in the
      // result. An existing record is read first so that fields not set below survive; for a new
      // one the buffer still holds the goods number put there by find_goods().
      if (found == Found::kYes && !ok(record_get(t, r))) return false;
      fill_shortage(r, note, result.shortage_quantity);
      if (failed()) return false;
      return found == Found::kYes ? ok(record_update(t, r)) : ok(record_append(t, r));
  }
  return true;
}

bool StockUpdate::work_out(const char* goods, const MovementRequest& request, MovementResult* result) {
  StockFigures figures;
  if (!read_figures(goods, &figures)) return false;
  *result = stock_movement(figures, request);
  return true;
}

// A failure in STORE keeps LACKGOOD untouched. Nothing is committed or undone here, so holding the
// two writes together is up to the caller's unit of work.
bool StockUpdate::write(const NoteValues& note, const MovementResult& result) {
  if (result.store_changed && !write_store(note, result)) return false;
  if (result.shortage != ShortageWrite::kNone && !write_shortage(note, result)) return false;
  return !failed();
}
