// The arithmetic of one stock movement, without tables or windows: from the
// goods' figures and the note, what STORE and LACKGOOD become, what the note
// stores and which boxes are due. The note entry, the deletion and the
// settings read the figures, ask what is to be asked and write what this
// gives.
#pragma once
#include <cstdint>

#include "stock/stock_messages.h"

enum class Movement : uint8_t {
  kIn,       // a new stock-in note
  kOut,      // a new stock-out note
  kBackIn,   // a stock-in note deleted: its movement taken back
  kBackOut,  // a stock-out note deleted
};

// The goods as STORE and LACKGOOD hold it.
struct StockFigures {
  bool in_store = false;      // STORE holds the goods
  double stock = 0;           // STORE field 21
  double highest = 0;         // field 9
  double lowest = 0;          // field 10
  bool has_shortage = false;  // LACKGOOD holds the goods
  double shortage = 0;        // LACKGOOD field 6
};

struct MovementRequest {
  Movement movement = Movement::kIn;
  double quantity = 0;  // the note's field 6
  double covered = 0;   // the note's field 7 (only read when a note is taken back)
  double price = 0;     // the note's unit price
  // The answer to "库存中没有这种商品 / 是否添加到缺货库中", when it was asked.
  bool book_shortage = false;
};

enum class ShortageWrite : uint8_t { kNone, kUpdate, kAppend, kDelete };

struct MovementResult {
  // The shortage question is due: STORE lacks the goods of a stock-out or of a
  // taken-back stock-in. The rest of the result follows book_shortage.
  bool asks_shortage = false;
  bool store_changed = false;     // the goods' STORE record is rewritten
  double new_stock = 0;           // STORE field 21
  double amount = 0;              // STORE field 22
  bool incoming_periods = false;  // the deltas go to fields 15/17/19, else 16/18/20
  double period_delta = 0;        // added to each of the three period fields
  double delivered = 0;           // the note's field 6 as stored
  double covered = 0;             // the note's field 7 as stored
  double shortfall = 0;           // a stock-out: what could not be delivered
  ShortageWrite shortage = ShortageWrite::kNone;
  double shortage_quantity = 0;  // LACKGOOD field 6 when updated or appended
  double shortage_amount = 0;    // field 7
  // The boxes that only inform, in the order they are shown.
  int16_t messages[3] = {};
  int message_count = 0;
};

MovementResult stock_movement(const StockFigures& figures, const MovementRequest& request);
