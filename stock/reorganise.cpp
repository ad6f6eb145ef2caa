#include "stock/reorganise.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "screen/colours.h"
#include "screen/cursor.h"
#include "screen/help_topics.h"
#include "screen/key_source.h"
#include "screen/prompts.h"
#include "screen/window.h"
#include "stock/stock_fields.h"
#include "tables/error_code.h"
#include "tables/first_failure.h"
#include "tables/open_table.h"
#include "tables/stock_log.h"
#include "tables/unit_of_work.h"

namespace {

using namespace store_field;
const char kQuestion[] = "的商品库存量已为 0，删除它吗 [Y/N]? Y";

// Opening stock field, stock-in field and stock-out field of one period.
struct PeriodFields {
  FieldHandle opening, stock_in, stock_out;
};
// Yearly, quarterly, monthly: a run resets its own period and every shorter one.
constexpr PeriodFields kPeriods[3] = {
    {kYearStart, kYearIn, kYearOut}, {kQuarterStart, kQuarterIn, kQuarterOut}, {kMonthStart, kMonthIn, kMonthOut}};

bool reset_periods(FirstFailure& failure, RecordHandle record, int16_t period, double stock) {
  for (int i = 2 - period; i < 3; ++i) {
    if (!failure.ok(put_double(record, kPeriods[i].opening, stock)) ||
        !failure.ok(put_double(record, kPeriods[i].stock_in, 0)) ||
        !failure.ok(put_double(record, kPeriods[i].stock_out, 0)))
      return false;
  }
  return true;
}

// A goods without stock, as the zero-stock question names it.
struct ZeroStockGoods {
  char number[25] = {}, name[25] = {}, model[25] = {}, origin[25] = {};
};

bool read_zero_stock_goods(FirstFailure& failure, RecordHandle record, ZeroStockGoods* goods) {
  return failure.ok(get_alpha(record, kGoodsNumber, sizeof goods->number, goods->number)) &&
         failure.ok(get_alpha(record, kName, sizeof goods->name, goods->name)) &&
         failure.ok(get_alpha(record, kModel, sizeof goods->model, goods->model)) &&
         failure.ok(get_alpha(record, kOrigin, sizeof goods->origin, goods->origin));
}

// The answers given so far, by goods number: true deletes the goods.
using ZeroStockAnswers = std::map<std::string, bool>;

// One walk over STORE inside the run's unit. A goods without stock that has no
// answer yet is kept for now and put on the list to ask; the unit is then
// abandoned by the caller. 0 at the end of the table, else 1 (shown).
int16_t walk_store(FirstFailure& failure, TableId store, int16_t period, const ZeroStockAnswers& answers,
                   std::vector<ZeroStockGoods>* to_ask) {
  OpenTable stock;
  if (!failure.ok(stock.open(table_name(store)))) return 1;
  const TableHandle table = stock.table();
  const RecordHandle record = stock.record();
  RecordNumber count = 0;
  if (!failure.ok(table_record_count(table, &count))) return 1;
  if (count == 0) return 0;  // nothing to reorganise, and nothing to report
  if (!failure.ok(record_first(table))) return 1;
  ErrorCode code = 0;
  RecordNumber number = 1;
  while (code == 0) {
    double level = 0;
    if (!failure.ok(record_get(table, record)) || !failure.ok(get_double(record, kStock, &level)) ||
        !reset_periods(failure, record, period, level))
      return 1;
    bool remove = false;
    if (level == 0) {
      ZeroStockGoods goods;
      if (!read_zero_stock_goods(failure, record, &goods)) return 1;
      const auto answer = answers.find(goods.number);
      if (answer == answers.end()) {
        to_ask->push_back(goods);
      } else {
        remove = answer->second;
      }
    }
    if (remove) {
      // A failed write ends the walk with its own error, not as a broken walk.
      if (!failure.ok(record_delete(table))) return 1;
      --count;
      code = number > count ? kEngineEndOfTable : record_goto(table, number);
    } else {
      if (!failure.ok(record_update(table, record))) return 1;
      code = record_next(table);
      ++number;
    }
  }
  if (code == kEngineEndOfTable) return 0;
  failure.ok(kErrSavedQueryWalk);
  return 1;
}

// The stock-in and stock-out the notes hold for each goods now, so that the
// ledger check tells the notes before this run from those after it, even on
// the same day: one STOCKLOG record per goods, then the run's mark, all under
// the run's name, inside the run's unit: stored with the run or not at all.
std::string log_reorganisation(int16_t period) {
  std::map<std::string, std::pair<double, double>> moved;
  for (TableId notes : {kStockIn, kStockOut}) {
    OpenTable table;
    if (table.open(table_name(notes)) != 0) return "";
    for (ErrorCode code = record_first(table.table()); code == 0; code = record_next(table.table())) {
      char goods[32] = {};
      double quantity = 0;
      if (record_get(table.table(), table.record()) != 0 ||
          get_alpha(table.record(), note_field::kGoodsNumber, sizeof goods, goods) != 0)
        return "";
      if (get_double(table.record(), note_field::kQuantity, &quantity) != 0 || std::isnan(quantity)) quantity = 0;
      (notes == kStockIn ? moved[goods].first : moved[goods].second) += quantity;
    }
  }
  const std::string run = stock_log_run_name();
  for (const auto& [goods, sums] : moved)
    stock_log_append("REORGSUMS", goods.c_str(), sums.first, sums.second, period, run.c_str());
  // The mark comes last: sums without it (the program ended between) are no run.
  stock_log_append("REORG", "", 0, 0, period, run.c_str());
  return run;
}

}  // namespace

YesNo ask_zero_stock(const char* number, const char* name, const char* model, const char* origin) {
  ScopedWindow box(160, 140, 456, 108, kCyan, kWindowList);
  box.open();
  Window* w = box.get();
  window_text(w, 0, 18, "编号为", kLightRed);
  window_text(w, 64, 18, number, kLightBlue);
  window_text(w, 192, 18, "品名为", kLightRed);
  window_text(w, 256, 18, name, kLightBlue);
  window_text(w, 0, 36, "规格为", kLightRed);
  window_text(w, 64, 36, model, kLightBlue);
  window_text(w, 208, 36, "产地为", kLightRed);
  window_text(w, 272, 36, origin, kLightBlue);
  window_text(w, 0, 54, kQuestion, kLightRed);
  bool was_hidden = cursor_get_shape() == 0;
  if (was_hidden) cursor_set_shape(0x10);
  cursor_move(11, static_cast<uint8_t>(20 + std::strlen(kQuestion)));
  const YesNo answer = read_yes_no(kHelpYesNo);
  if (was_hidden) cursor_set_shape(0);
  return answer;
}

// The walk goes by record number, so that it does not depend on which record the
// engine makes current after a delete: after deleting record n the record that
// followed it is number n, and the walk goes to it instead of stepping on.
// The whole run is one unit: every goods is rolled over, or none is. The
// zero-stock questions are asked with the unit let go, in the order of the
// records; the run then starts again and uses the answers, asking only for a
// goods whose stock has reached 0 meanwhile.
int16_t reorganise(TableId store, int16_t period) {
  if (period < kMonthly || period > kYearly) return 1;
  FirstFailure failure;
  // A failure's box waits until the run's unit has been let go.
  HeldFailureBox held(failure);
  ZeroStockAnswers answers;
  for (;;) {
    std::vector<ZeroStockGoods> to_ask;
    {
      // The run's record in STOCKLOG goes with it (when that table can be had).
      UnitOfWork unit;
      const std::string log = stock_log_name(store);
      if (!failure.ok(stock_log_ready() ? unit.begin({store}, log.c_str()) : unit.begin({store}))) return 1;
      if (walk_store(failure, store, period, answers, &to_ask) != 0) return 1;
      if (to_ask.empty()) {
        log_reorganisation(period);
        return failure.ok(unit.commit()) ? 0 : 1;
      }
    }
    for (const ZeroStockGoods& g : to_ask)
      answers[g.number] = ask_zero_stock(g.number, g.name, g.model, g.origin) != YesNo::kNo;
  }
}
