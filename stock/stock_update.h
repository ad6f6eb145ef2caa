// What a stock movement reads of STORE and LACKGOOD and what it writes there.
// The arithmetic between the two is stock_movement's; the questions are asked
// by the dialogue before the unit of work that reads again and writes. Every
// engine result goes through the owner's first failure, which shows the error
// box; the first failure stops every later step.
#pragma once
#include <cstdint>

#include "platform/engine/engine.h"
#include "stock/stock_movement.h"
#include "tables/error_code.h"
#include "tables/first_failure.h"

// The values of one note that the stock follows.
struct NoteValues {
  char goods[25] = {};  // G, the goods number (note field 2)
  double price = 0;     // P (field 5)
  double quantity = 0;  // Q (field 6)
  double covered = 0;   // field 7: stock-in, the shortage it covered; stock-out, the quantity requested
  DateValue date = 0;   // D (field 9)
};

class StockUpdate {
 public:
  explicit StockUpdate(FirstFailure& failure) : failure_(failure) {}

  // The movement of the request on the goods' stock, limits and shortage as
  // they stand; false after a failure (shown).
  bool work_out(const char* goods, const MovementRequest& request, MovementResult* result);
  // Writes the movement's result: the goods' STORE record (refreshed from
  // GOODS) and its LACKGOOD record. false after a failure (shown).
  bool write(const NoteValues& note, const MovementResult& result);

  bool failed() const { return failure_.failed(); }

 private:
  enum class Found { kYes, kNo, kFailed };
  // The goods' stock, limits and shortage; false after a failure (shown).
  bool read_figures(const char* goods, StockFigures* figures);
  bool ok(ErrorCode code) { return failure_.ok(code); }
  // Searches goods in field 1 of the open table.
  Found find_goods(TableHandle table, RecordHandle record, const char* goods);
  void refresh_from_goods(RecordHandle store, const char* goods);
  bool write_store(const NoteValues& note, const MovementResult& result);
  bool write_shortage(const NoteValues& note, const MovementResult& result);
  void fill_shortage(RecordHandle shortage, const NoteValues& note, double quantity);

  FirstFailure& failure_;
};
