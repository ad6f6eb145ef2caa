// The arithmetic of the stock movements, case by case: what STORE, LACKGOOD and
// the note become and which boxes are due.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "stock/stock_movement.h"

namespace {

// 2.5 is exact in binary, and so are its products with the whole numbers below, so amounts can be
// compared with EXPECT_EQ and no tolerance.
constexpr double kPrice = 2.5;

// The rows of kCases fill this by position, so a member added or moved here shifts the values of
// every row.
struct Case {
  const char* name;
  StockFigures figures;
  Movement movement;
  // covered goes in as 0 for a stock-in or a stock-out. For a movement taken back it is the figure
  // of the first booking: 5 delivered of 12 asked is quantity 5, covered 12.
  double quantity, covered;
  bool book_shortage;
  // Expected:
  bool asks_shortage, store_changed;
  // period_delta has a sign: 10 for a stock-in of 10, -10 when it is taken back. A stock-out of 12
  // from a stock of 5 counts 5, the part that left.
  double new_stock, period_delta;
  bool incoming_periods;
  // The two differ when goods run short: 12 asked from a stock of 5 gives delivered 5 and covered
  // 12. For a stock-in, covered is the part that pays off a shortage: 3 arriving against a
  // shortage of 4 cover 3.
  double delivered, expect_covered;
  ShortageWrite shortage;
  // The whole shortage after the movement, not the change: 3 open plus 7 undelivered is 10.
  double shortage_quantity;
  std::vector<int16_t> messages;
};

StockFigures in_store(double stock, double highest, double lowest) { return {true, stock, highest, lowest, false, 0}; }
// Works on a copy, so it can wrap in_store() as well as the constant kNotInStore.
StockFigures with_shortage(StockFigures f, double shortage) {
  f.has_shortage = true;
  f.shortage = shortage;
  return f;
}
const StockFigures kNotInStore{};

// Taking back a stock-out lowers the shortage by what was not delivered: 12 - 5 = 7, so a shortage
// of 9 becomes 2 and one of 7 is deleted. A stock already below 0 delivers nothing: -3 stays -3
// and all 4 go to the shortage. Taking back a booked stock-in of goods STORE lacks adds both
// figures to the shortage, 2 + 4 + 10 = 16. The lowest limit is strict: a stock of 0 with a limit
// of 0 brings no box.
const Case kCases[] = {
    {"stock-in covers the whole shortage",
     with_shortage(in_store(5, 100, 8), 4),
     Movement::kIn,
     10,
     0,
     false,
     false,
     true,
     15,
     10,
     true,
     10,
     4,
     ShortageWrite::kDelete,
     0,
     {}},
    {"stock-in covers part of the shortage",
     with_shortage(in_store(20, 100, 0), 4),
     Movement::kIn,
     3,
     0,
     false,
     false,
     true,
     23,
     3,
     true,
     3,
     3,
     ShortageWrite::kUpdate,
     1,
     {}},
    {"stock-in above the highest limit",
     in_store(90, 100, 0),
     Movement::kIn,
     20,
     0,
     false,
     false,
     true,
     110,
     20,
     true,
     20,
     0,
     ShortageWrite::kNone,
     0,
     {kStockTooHigh}},
    {"stock-in of a goods STORE lacks",
     with_shortage(kNotInStore, 4),
     Movement::kIn,
     10,
     0,
     false,
     false,
     false,
     0,
     0,
     true,
     10,
     4,
     ShortageWrite::kDelete,
     0,
     {kStockNewGoods}},
    {"stock-out larger than the stock",
     in_store(5, 100, 1),
     Movement::kOut,
     12,
     0,
     false,
     false,
     true,
     0,
     5,
     false,
     5,
     12,
     ShortageWrite::kAppend,
     7,
     {kStockNotEnough, kStockTooLow}},
    {"stock-out larger than the stock adds to a shortage",
     with_shortage(in_store(5, 100, 0), 3),
     Movement::kOut,
     12,
     0,
     false,
     false,
     true,
     0,
     5,
     false,
     5,
     12,
     ShortageWrite::kUpdate,
     10,
     {kStockNotEnough}},
    {"stock-out of exactly the stock",
     in_store(5, 100, 0),
     Movement::kOut,
     5,
     0,
     false,
     false,
     true,
     0,
     5,
     false,
     5,
     5,
     ShortageWrite::kNone,
     0,
     {}},
    {"stock-out from a stock below 0",
     in_store(-3, 100, 0),
     Movement::kOut,
     4,
     0,
     false,
     false,
     true,
     -3,
     0,
     false,
     0,
     4,
     ShortageWrite::kAppend,
     4,
     {kStockNotEnough, kStockTooLow}},
    {"stock-out of a goods STORE lacks, booked",
     kNotInStore,
     Movement::kOut,
     6,
     0,
     true,
     true,
     false,
     0,
     0,
     false,
     6,
     6,
     ShortageWrite::kAppend,
     6,
     {}},
    {"stock-out of a goods STORE lacks, not booked",
     kNotInStore,
     Movement::kOut,
     6,
     0,
     false,
     true,
     false,
     0,
     0,
     false,
     6,
     6,
     ShortageWrite::kNone,
     0,
     {}},
    {"taking back a stock-in that covered a shortage",
     in_store(20, 100, 0),
     Movement::kBackIn,
     10,
     4,
     false,
     false,
     true,
     10,
     -10,
     true,
     10,
     4,
     ShortageWrite::kAppend,
     4,
     {}},
    {"taking back a stock-in below the lowest limit",
     in_store(12, 100, 5),
     Movement::kBackIn,
     10,
     0,
     false,
     false,
     true,
     2,
     -10,
     true,
     10,
     0,
     ShortageWrite::kNone,
     0,
     {kStockTooLow}},
    {"taking back a stock-in of a goods STORE lacks, booked",
     with_shortage(kNotInStore, 2),
     Movement::kBackIn,
     10,
     4,
     true,
     true,
     false,
     0,
     0,
     true,
     10,
     4,
     ShortageWrite::kUpdate,
     16,
     {}},
    {"taking back a stock-in of a goods STORE lacks, not booked",
     kNotInStore,
     Movement::kBackIn,
     10,
     4,
     false,
     true,
     false,
     0,
     0,
     true,
     10,
     4,
     ShortageWrite::kAppend,
     4,
     {}},
    {"taking back a stock-out that delivered 5 of 12",
     with_shortage(in_store(0, 100, 0), 9),
     Movement::kBackOut,
     5,
     12,
     false,
     false,
     true,
     5,
     -5,
     false,
     5,
     12,
     ShortageWrite::kUpdate,
     2,
     {}},
    {"taking back a stock-out whose shortfall ends the shortage",
     with_shortage(in_store(0, 100, 0), 7),
     Movement::kBackOut,
     5,
     12,
     false,
     false,
     true,
     5,
     -5,
     false,
     5,
     12,
     ShortageWrite::kDelete,
     0,
     {}},
    {"taking back a stock-out that delivered all",
     with_shortage(in_store(0, 100, 0), 7),
     Movement::kBackOut,
     5,
     5,
     false,
     false,
     true,
     5,
     -5,
     false,
     5,
     5,
     ShortageWrite::kNone,
     0,
     {}},
    {"taking back a stock-out of a goods STORE lacks",
     kNotInStore,
     Movement::kBackOut,
     5,
     12,
     false,
     false,
     false,
     0,
     0,
     false,
     5,
     12,
     ShortageWrite::kNone,
     0,
     {kStockNewGoods}},
};

class StockMovementCase : public ::testing::TestWithParam<Case> {};

TEST_P(StockMovementCase, GivesTheStockShortageNoteAndBoxes) {
  const Case& c = GetParam();
  MovementRequest request;
  request.movement = c.movement;
  request.quantity = c.quantity;
  request.covered = c.covered;
  request.price = kPrice;
  request.book_shortage = c.book_shortage;
  const MovementResult r = stock_movement(c.figures, request);
  EXPECT_EQ(c.asks_shortage, r.asks_shortage);
  EXPECT_EQ(c.store_changed, r.store_changed);
  // Rows that leave STORE alone make no demand on the stock, amount and period figures.
  if (c.store_changed) {
    EXPECT_EQ(c.new_stock, r.new_stock);
    EXPECT_EQ(kPrice * c.new_stock, r.amount);
    EXPECT_EQ(c.period_delta, r.period_delta);
    EXPECT_EQ(c.incoming_periods, r.incoming_periods);
  }
  EXPECT_EQ(c.delivered, r.delivered);
  EXPECT_EQ(c.expect_covered, r.covered);
  EXPECT_EQ(static_cast<int>(c.shortage), static_cast<int>(r.shortage));
  // kDelete and kNone need no quantity, so it is not compared for them.
  if (c.shortage == ShortageWrite::kUpdate || c.shortage == ShortageWrite::kAppend) {
    EXPECT_EQ(c.shortage_quantity, r.shortage_quantity);
    EXPECT_EQ(kPrice * c.shortage_quantity, r.shortage_amount);
  }
  // Only the first message_count entries count. The vectors must agree in order too: not enough
  // comes before too low.
  EXPECT_EQ(c.messages, std::vector<int16_t>(r.messages, r.messages + r.message_count));
}

// GoogleTest accepts only letters, digits and underscores in these names and wants each one
// unique, so two rows must not differ in punctuation alone. "stock-in above" becomes
// "stock_in_above".
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  std::string name;
  // isalnum is undefined for a negative char, hence the cast.
  for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Movements, StockMovementCase, ::testing::ValuesIn(kCases), case_name);

}  // namespace
