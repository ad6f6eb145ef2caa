/*
 * Runs one editing session: stock_settings_run() gets the goods number from a lookup, loads the
 * STORE record, lets the user edit six lines and writes them back. load() decides whether the
 * goods is new, which steers the dialogue's texts and starting values. The members carry the
 * values from step to step, so the order of the steps is fixed and a false from one ends the
 * session. No unit of work is open while the user types; write() opens its own.
 */
#include "stock/stock_settings.h"

#include <cstdlib>
#include <string>

#include "forms/lookup_field.h"
#include "forms/number_field.h"
#include "forms/text_field.h"
#include "forms/value_text.h"
#include "screen/colours.h"
#include "screen/draw.h"
#include "screen/fixed_text.h"
#include "screen/key_source.h"
#include "screen/prompts.h"
#include "screen/window.h"
#include "stock/stock_fields.h"
#include "stock/stock_messages.h"
#include "tables/error_code.h"
#include "tables/stock_log.h"
#include "tables/table_directory.h"
#include "tables/unit_of_work.h"

namespace {

constexpr int kLines = 6;
constexpr uint16_t kLabelX = 160, kValueX = 256;
const char* const kLabels[kLines] = {"实际库存：", "库存金额：", "最高限量：",
                                     "最低限量：", "月估销量：", "存放地点："};
const char kGoodsColumns[] = {1, 2, 3, 5, 9, 10, 0};

uint16_t line_y(int line) { return static_cast<uint16_t>(90 + 18 * line); }

}  // namespace

// numbers[0] has to be the stock and numbers[1] the amount: edit_number() works out the proposed
// amount from index 0, and write() logs index 0 and opens the periods with it.
StockSettings::StockSettings()
    : numbers{{store_field::kStock, 0, 0},
              {store_field::kAmount, 0, 0},
              {store_field::kHighest, 0, 0},
              {store_field::kLowest, 0, 0},
              {store_field::kMonthlySales, 0, 0}},
      name{},
      model{},
      origin{},
      unit{},
      maker{},
      price(0),
      place_edited{},
      place_stored{},
      goods{},
      new_goods(0),
      record_number_(0) {}

bool StockSettings::choose_goods() {
  LookupField lookup(10, table_name(kGoods), kGoodsColumns, "商品编号");
  if (lookup.lookup_run() != 1) return false;
  if (lookup.lookup_result_position() == -1) {
    show_error(kErrNoSuchGoods);
    return false;
  }
  copy_text(goods, sizeof goods, lookup.lookup_result_text());
  return true;
}

// Fills the descriptive members and the price from GOODS. A number missing there counts as a
// failure, since the search result goes straight through ok().
bool StockSettings::read_goods() {
  using namespace goods_field;
  OpenTable source;
  if (!ok(source.open(table_name(::kGoods)))) return false;
  RecordHandle r = source.record();
  return ok(put_alpha(r, kGoodsNumber, goods)) && ok(search_field(source.table(), r, kGoodsNumber, 0)) &&
         ok(record_get(source.table(), r)) && ok(get_alpha(r, kName, sizeof name, name)) &&
         ok(get_alpha(r, kModel, sizeof model, model)) && ok(get_alpha(r, kOrigin, sizeof origin, origin)) &&
         ok(get_alpha(r, kUnit, sizeof unit, unit)) && ok(get_alpha(r, kMaker, sizeof maker, maker)) &&
         ok(get_double(r, kPrice, &price));
}

bool StockSettings::load() {
  TableHandle t = store_.table();
  RecordHandle r = store_.record();
  if (!ok(put_alpha(r, store_field::kGoodsNumber, goods))) return false;
  ErrorCode code = search_field(t, r, store_field::kGoodsNumber, 0);
  // Not found means a new goods and must be tested before ok(), which would take it for a failure.
  // The numbers stay 0 and the place empty.
  if (code == kEngineNotFound) {
    new_goods = 1;
    return read_goods();
  }
  if (!ok(code) || !ok(record_number(t, &record_number_)) || !ok(record_goto(t, record_number_)) ||
      !ok(record_get(t, r)))
    return false;
  for (NumberSetting& n : numbers) {
    if (!ok(get_double(r, n.field, &n.stored))) return false;
    // edited starts equal to stored, so a line the user never reaches is written back as loaded.
    n.edited = n.stored;
  }
  if (!ok(get_alpha(r, store_field::kPlace, sizeof place_stored, place_stored))) return false;
  copy_text(place_edited, sizeof place_edited, place_stored);
  return true;
}

bool StockSettings::edit_number(int line) {
  uint16_t y = line_y(line);
  double start = new_goods ? numbers[line].edited : numbers[line].stored;
  // For a new goods the amount is proposed as price times the stock just entered: 40 at a price of
  // 2.5 gives 100. This is only the field's starting text, so Esc here does not store it.
  if (new_goods && line == 1) start = price * numbers[0].edited;
  char text[32];
  format_number(start, text, sizeof text);
  NumberField field(kValueX, static_cast<uint16_t>(y + 10), 10, kWhite, kBlue);
  field.set_value(text);
  field.activate();
  for (;;) {
    KeyCode key = read_key();
    if (key == kKeyEsc) return false;
    if (field.handle_key(key) == 1) break;
  }
  FixedText<16> typed(field.get_value());
  // strtod gives 0 for a text that does not begin with a number, so an emptied field stores 0.
  numbers[line].edited = std::strtod(typed.c_str(), nullptr);
  field.deactivate();
  draw_text_right(kValueX, y, typed.c_str(), kYellow, kCyan, 10);
  return true;
}

bool StockSettings::edit_place() {
  uint16_t y = line_y(5);
  TextField field(kValueX, static_cast<uint16_t>(y + 8), 16, kWhite, kBlue);
  field.set_value(new_goods ? "" : place_stored);
  field.activate();
  for (;;) {
    KeyCode key = read_key();
    if (key == kKeyEsc) return false;
    if (field.handle_key(key) == 1) break;
  }
  copy_text(place_edited, sizeof place_edited, field.get_value());
  field.deactivate();
  draw_text_right(kValueX, y, place_edited, kYellow, kCyan, 16);
  return true;
}

StockSettings::SaveAnswer StockSettings::ask_save() {
  ScopedWindow box(150, 200, 300, 100, kRed, kWindowList);
  box.open();
  window_text(box.get(), 30, 30, "编辑内容是否存盘[y/n] ? ", kWhite);
  window_text(box.get(), 40, 54, "ENTER - 继续编辑   ESC - 退出", kWhite);
  for (;;) {
    KeyCode key = read_key();
    if (key == 'y' || key == 'Y') return SaveAnswer::kSave;
    if (key == 'n' || key == 'N' || key == kKeyEsc) return SaveAnswer::kDoNotSave;
    if (key == kKeyEnter) return SaveAnswer::kAgain;
  }
}

bool StockSettings::dialogue() {
  show_hint("请输入库存设置信息，每输入完一项后按Enter 键完成");
  draw_frame(kFrameSunken, 148, 68, 488, 348, kCyan);
  for (int i = 0; i < kLines; ++i) draw_text(kLabelX, line_y(i), kLabels[i], kBlack);
  draw_text(200, 270, new_goods ? "向库存新设置的商品，请输入设置信息" : "修改库存商品的设置，请输入设置信息",
            kLightRed);
  SaveAnswer answer;
  do {
    for (int i = 0; i < kLines; ++i) {
      // Esc ends only the pass; the save question still comes. Lines finished before it keep their
      // new values: after Esc on the third line, 'y' saves the new stock and amount with the other
      // four as they were.
      if (!(i < 5 ? edit_number(i) : edit_place())) break;
    }
    answer = ask_save();
  } while (answer == SaveAnswer::kAgain);
  clear_hint();
  redraw_work_area();
  return answer == SaveAnswer::kSave;
}

// held is declared before work and is therefore destroyed after it on every return path. A return
// before commit() leaves the unit uncommitted.
void StockSettings::write() {
  using namespace store_field;
  TableHandle t = store_.table();
  RecordHandle r = store_.record();
  // The record is found again inside the unit, under its lock: another program
  // may have set the goods up, moved its stock or reorganised STORE meanwhile,
  // and its record number may have changed. What the write does not set (the
  // period totals) is as the record has it now.
  // A failure's box waits until the unit has been let go.
  HeldFailureBox held(failure_);
  // STOCKLOG in the unit too: a stock set by hand is recorded with it or not at all.
  UnitOfWork work;
  const std::string log = stock_log_name(kStore);
  if (!ok(stock_log_ready() ? work.begin({kStore}, log.c_str()) : work.begin({kStore}))) return;
  if (!ok(recbuf_empty(r)) || !ok(put_alpha(r, kGoodsNumber, goods))) return;
  ErrorCode found = search_field(t, r, kGoodsNumber, 0);
  if (found != kEngineNotFound && !ok(found)) return;
  // This search decides between appending and updating, not new_goods, which dates from before the
  // dialogue: a goods added to STORE meanwhile is updated.
  bool appending = found == kEngineNotFound;
  if (appending) {
    if (!ok(recbuf_empty(r))) return;
  } else if (!ok(record_number(t, &record_number_)) || !ok(record_get(t, r))) {
    return;
  }
  double stock_before = 0;
  if (!appending && !ok(get_double(r, kStock, &stock_before))) return;
  bool put = ok(put_alpha(r, kGoodsNumber, goods)) && ok(put_alpha(r, kName, name)) &&
             ok(put_alpha(r, kModel, model)) && ok(put_alpha(r, kOrigin, origin)) && ok(put_alpha(r, kUnit, unit)) &&
             ok(put_alpha(r, kMaker, maker)) && ok(put_double(r, kPrice, price));
  for (const NumberSetting& n : numbers) put = put && ok(put_double(r, n.field, n.edited));
  put = put && ok(put_alpha(r, kPlace, place_edited));
  if (!put) return;
  if (!appending) {
    // A stock changed by hand moved no note: the ledger check is told of it.
    if (!ok(record_update(t, r))) return;
    // The comparison is with the stock read in this unit, not the one load() saw. The entry is
    // made before commit() so that it belongs to the unit.
    if (numbers[0].edited != stock_before) stock_log_stock_set(goods, stock_before, numbers[0].edited);
    ok(work.commit());
    return;
  }
  // A new record opens all three periods with the entered stock and no movements: a stock of 40
  // puts 40 in fields 12, 13 and 14, and 0 in fields 15 to 20.
  for (FieldHandle f : {kYearStart, kQuarterStart, kMonthStart}) put = put && ok(put_double(r, f, numbers[0].edited));
  for (FieldHandle f = kYearIn; f <= kMonthOut; ++f) put = put && ok(put_double(r, f, 0));
  if (put && ok(record_append(t, r))) ok(work.commit());
}

void StockSettings::stock_settings_run() {
  if (!choose_goods()) return;
  if (!ok(store_.open(table_name(kStore)))) return;
  if (!load()) return;
  if (!dialogue()) return;
  // For a goods that STORE holds, load() does not fill the name, model, origin, unit, maker and
  // price; without this call write() would put blanks and a price of 0 in the record.
  if (!read_goods()) return;
  write();
  (void)store_.close();
}
