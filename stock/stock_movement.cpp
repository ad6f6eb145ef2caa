#include "stock/stock_movement.h"

namespace {

void inform(MovementResult* r, int16_t message) {
  if (r->message_count < 3) r->messages[r->message_count++] = message;
}

// LACKGOOD gains quantity for the goods: the record grows, or a new one is made.
void add_shortage(const StockFigures& f, double quantity, MovementResult* r) {
  const double had = f.has_shortage ? f.shortage : 0;
  r->shortage = f.has_shortage ? ShortageWrite::kUpdate : ShortageWrite::kAppend;
  r->shortage_quantity = had + quantity;
}

// LACKGOOD loses quantity: the record goes when nothing of it would be left.
void reduce_shortage(const StockFigures& f, double quantity, MovementResult* r) {
  if (!f.has_shortage) return;
  if (quantity >= f.shortage) {
    r->shortage = ShortageWrite::kDelete;
  } else {
    r->shortage = ShortageWrite::kUpdate;
    r->shortage_quantity = f.shortage - quantity;
  }
}

}  // namespace

MovementResult stock_movement(const StockFigures& f, const MovementRequest& q) {
  MovementResult r;
  r.delivered = q.quantity;
  r.covered = q.covered;
  r.new_stock = f.stock;
  const Movement m = q.movement;
  r.incoming_periods = m == Movement::kIn || m == Movement::kBackIn;
  if (!f.in_store) {
    switch (m) {
      case Movement::kIn: inform(&r, kStockNewGoods); break;
      case Movement::kOut:
        // Nothing is delivered from a stock that does not hold the goods: the
        // note keeps the request in field 7, so that deleting it later finds no
        // shortfall.
        r.asks_shortage = true;
        r.covered = q.quantity;
        if (q.book_shortage) add_shortage(f, q.quantity, &r);
        break;
      case Movement::kBackIn:
        r.asks_shortage = true;
        if (q.book_shortage) add_shortage(f, q.quantity, &r);
        break;
      case Movement::kBackOut: inform(&r, kStockNewGoods); break;
    }
  } else {
    r.store_changed = true;
    double stock = f.stock;
    double moved = q.quantity;
    switch (m) {
      case Movement::kIn: stock += moved; break;
      case Movement::kOut: {
        r.covered = q.quantity;
        // Only what is there can go out: a stock below 0 (left by a take-back)
        // delivers nothing and stays as it is, and the shortage grows by no
        // more than the request.
        const double available = stock > 0 ? stock : 0;
        if (moved > available) {
          inform(&r, kStockNotEnough);
          r.shortfall = moved - available;
          moved = available;
          r.delivered = moved;
        }
        stock -= moved;
        break;
      }
      case Movement::kBackIn: stock -= moved; break;
      case Movement::kBackOut: stock += moved; break;
    }
    r.new_stock = stock;
    r.amount = q.price * stock;
    if (stock > f.highest) inform(&r, kStockTooHigh);
    if (stock < f.lowest) inform(&r, kStockTooLow);
    r.period_delta = m == Movement::kIn || m == Movement::kOut ? moved : -moved;
  }
  switch (m) {
    case Movement::kIn:
      // The shortage the note covers goes, as far as the note reaches.
      r.covered = f.has_shortage ? (q.quantity >= f.shortage ? f.shortage : q.quantity) : 0;
      reduce_shortage(f, q.quantity, &r);
      break;
    case Movement::kOut:
      if (r.shortfall > 0) add_shortage(f, r.shortfall, &r);
      break;
    case Movement::kBackIn:
      // The shortage the note had covered comes back (besides what the question booked).
      if (q.covered != 0) {
        const double booked = r.shortage == ShortageWrite::kNone
                                  ? 0
                                  : r.shortage_quantity - (f.has_shortage ? f.shortage : 0);
        add_shortage(f, booked + q.covered, &r);
      }
      break;
    case Movement::kBackOut: {
      // Only a note that delivered less than was asked left a shortfall.
      const double shortfall = q.covered - q.quantity;
      if (shortfall > 0) reduce_shortage(f, shortfall, &r);
      break;
    }
  }
  r.shortage_amount = q.price * r.shortage_quantity;
  return r;
}
