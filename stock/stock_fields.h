// Field numbers of the stock tables as the stock movements use them.
#pragma once
#include "platform/engine/engine.h"

namespace store_field {
constexpr FieldHandle kGoodsNumber = 1, kName = 2, kModel = 3, kOrigin = 4, kUnit = 5, kMaker = 6;
constexpr FieldHandle kPrice = 7, kPlace = 8, kHighest = 9, kLowest = 10, kMonthlySales = 11;
constexpr FieldHandle kYearStart = 12, kQuarterStart = 13, kMonthStart = 14;
// StockSettings::write() clears these six in one loop from kYearIn to kMonthOut, so they have to
// stay consecutive.
constexpr FieldHandle kYearIn = 15, kYearOut = 16, kQuarterIn = 17, kQuarterOut = 18, kMonthIn = 19, kMonthOut = 20;
constexpr FieldHandle kStock = 21, kAmount = 22;
}  // namespace store_field

namespace note_field {
constexpr FieldHandle kNumber = 1, kGoodsNumber = 2, kPrice = 5, kQuantity = 6, kCovered = 7, kDate = 9;
}

namespace shortage_field {
constexpr FieldHandle kGoodsNumber = 1, kName = 2, kModel = 3, kOrigin = 4, kPrice = 5, kQuantity = 6, kAmount = 7,
                      kDate = 8;
}

namespace goods_field {
// From the origin on, these numbers part from those of store_field: the origin is 5 here and 4
// there, the price 10 and 7. A copy between the two tables has to name the field on both sides.
constexpr FieldHandle kGoodsNumber = 1, kName = 2, kModel = 3, kOrigin = 5, kUnit = 6, kPrice = 10, kMaker = 14;
}
