// The message boxes of the stock movements, all 300 x 100 at (150, 200) in red
// with the shadowed ridge frame.
#pragma once
#include <cstdint>

enum StockMessage : int16_t {
  kStockTooHigh = 0,      // above the highest limit
  kStockTooLow = 1,       // below the lowest limit
  kStockNotEnough = 2,    // a stock-out larger than the stock
  kStockNewGoods = 3,     // a goods that STORE does not hold
  kStockAskShortage = 4,  // the same, asking whether to book it as a shortage
};

// Shows stock message 0..4. Messages 0 to 3 close on any key and give 0; the
// question (4) gives 1 for 'y' or 'Y' and 0 for 'n', 'N' or Esc.
int16_t show_stock_message(int16_t number);
// "这个<label>已经存在" / "请另输入一个值!", closed by any key.
void show_duplicate_key(const char* label);
// "<label>必须大于 0" / "请另输入一个值!", closed by any key: a note that moves
// no stock, or moves it the wrong way.
void show_bad_quantity(const char* label);
// "是否决定删除[y/n] ? ": true for 'y' or 'Y', false for 'n', 'N' or Esc.
bool confirm_deletion();
// Draws the empty work area again.
void redraw_work_area();
