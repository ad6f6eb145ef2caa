#include "shell/reorganise.h"

#include <cctype>
#include <cstring>

#include "platform/engine/engine.h"
#include "screen/cursor.h"
#include "screen/key_source.h"
#include "screen/prompts.h"
#include "screen/window.h"
#include "tables/open_table.h"
#include "tables/error_code.h"
#include "tables/unit_of_work.h"

namespace {

constexpr FieldHandle kStockField = 21;
const char kQuestion[] = "的商品库存量已为 0，删除它吗 [Y/N]? Y";

// Opening stock field, stock-in field and stock-out field of one period.
struct PeriodFields {
  FieldHandle opening, stock_in, stock_out;
};
// Yearly, quarterly, monthly: a run resets its own period and every shorter one.
constexpr PeriodFields kPeriods[3] = {{12, 15, 16}, {13, 17, 18}, {14, 19, 20}};

void reset_periods(RecordHandle record, int16_t period) {
  double stock = 0;
  get_double(record, kStockField, &stock);
  for (int i = 2 - period; i < 3; ++i) {
    put_double(record, kPeriods[i].opening, stock);
    put_double(record, kPeriods[i].stock_in, 0);
    put_double(record, kPeriods[i].stock_out, 0);
  }
}

// True unless the user keeps the goods ('N').
bool delete_goods_without_stock(RecordHandle record) {
  char number[25] = {}, name[25] = {}, model[25] = {}, origin[25] = {};
  get_alpha(record, 1, sizeof number, number);
  get_alpha(record, 2, sizeof name, name);
  get_alpha(record, 3, sizeof model, model);
  get_alpha(record, 4, sizeof origin, origin);
  return ask_zero_stock(number, name, model, origin) != YesNo::kNo;
}

}  // namespace

YesNo ask_zero_stock(const char* number, const char* name, const char* model, const char* origin) {
  ScopedWindow box(160, 140, 456, 108, 3, 0x83);
  box.open();
  Window* w = box.get();
  window_text(w, 0, 18, "编号为", 12);
  window_text(w, 64, 18, number, 9);
  window_text(w, 192, 18, "品名为", 12);
  window_text(w, 256, 18, name, 9);
  window_text(w, 0, 36, "规格为", 12);
  window_text(w, 64, 36, model, 9);
  window_text(w, 208, 36, "产地为", 12);
  window_text(w, 272, 36, origin, 9);
  window_text(w, 0, 54, kQuestion, 12);
  bool was_hidden = cursor_get_shape() == 0;
  if (was_hidden) cursor_set_shape(0x10);
  cursor_move(11, static_cast<uint8_t>(20 + std::strlen(kQuestion)));
  const YesNo answer = read_yes_no(3);
  if (was_hidden) cursor_set_shape(0);
  return answer;
}

// The walk goes by record number, so that it does not depend on which record the
// engine makes current after a delete: after deleting record n the record that
// followed it is number n, and the walk goes to it instead of stepping on.
int16_t reorganise(TableId store, int16_t period) {
  if (period < kMonthly || period > kYearly) return 1;
  // The whole run is one unit: every goods is rolled over, or none is.
  UnitOfWork unit;
  if (show_error(unit.begin({store}))) return 1;
  OpenTable stock;
  if (show_error(stock.open(table_name(store)))) return 1;
  RecordNumber count = 0;
  if (show_error(table_record_count(stock.table(), &count))) return 1;
  if (count == 0) return 0;  // nothing to reorganise, and nothing to report
  ErrorCode code = show_error(record_first(stock.table()));
  RecordNumber number = 1;
  while (code == 0) {
    record_get(stock.table(), stock.record());
    reset_periods(stock.record(), period);
    double level = 0;
    get_double(stock.record(), kStockField, &level);
    if (level == 0 && delete_goods_without_stock(stock.record())) {
      // A failed write ends the walk with its own error, not as a broken walk.
      if (show_error(record_delete(stock.table()))) return 1;
      --count;
      code = number > count ? kEngineEndOfTable : record_goto(stock.table(), number);
    } else {
      if (show_error(record_update(stock.table(), stock.record()))) return 1;
      code = record_next(stock.table());
      ++number;
    }
  }
  if (code == kEngineEndOfTable) return show_error(unit.commit()) ? 1 : 0;
  show_error(kErrSavedQueryWalk);
  return 1;
}
