// What a stock-in or stock-out note does to STORE and LACKGOOD, and how deleting
// the note takes it back. Every engine result goes through the owner's first
// failure, which shows the error box; the first failure stops every later step.
#pragma once
#include <cstdint>

#include "platform/engine/engine.h"
#include "tables/error_code.h"
#include "tables/first_failure.h"

// The values of one note that the stock follows.
struct NoteValues {
  char goods[25] = {};   // G, the goods number (note field 2)
  double price = 0;      // P (field 5)
  double quantity = 0;   // Q (field 6)
  double covered = 0;    // field 7: stock-in, the shortage it covered; stock-out, the quantity requested
  DateValue date = 0;    // D (field 9)
};

class StockUpdate {
 public:
  explicit StockUpdate(FirstFailure& failure) : failure_(failure) {}

  // A new stock-in note: STORE grows by Q, the shortage it covers goes; sets note->covered.
  void stock_in(NoteValues* note);
  // A new stock-out note: STORE falls by what can be delivered, the rest becomes a
  // shortage; sets note->covered to the request and note->quantity to the delivery.
  void stock_out(NoteValues* note);
  // A deleted stock-in note: STORE falls by Q, the shortage it covered comes back.
  void take_back_stock_in(const NoteValues& note);
  // A deleted stock-out note: STORE grows by Q, the shortfall it left is taken off.
  void take_back_stock_out(const NoteValues& note);

  bool failed() const { return failure_.failed(); }

 private:
  enum class Direction { kIn, kOut, kBackIn, kBackOut };
  enum class Found { kYes, kNo, kFailed };
  enum class Moved { kChanged, kNotInStore, kFailed };
  bool ok(ErrorCode code) { return failure_.ok(code); }
  // Searches goods in field 1 of the open table.
  Found find_goods(TableHandle table, RecordHandle record, const char* goods);
  void refresh_from_goods(RecordHandle store, const char* goods);
  void change_stock(RecordHandle store, Direction direction, NoteValues* note);
  // Applies the movement to the goods' STORE record, unless STORE lacks the goods
  // or an engine failure was shown. STORE is closed again on return.
  Moved move_stock(Direction direction, NoteValues* note);
  void add_shortage(const NoteValues& note, double quantity);
  void fill_shortage(RecordHandle shortage, const NoteValues& note, double quantity);

  FirstFailure& failure_;
};
