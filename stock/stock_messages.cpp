/*
 * Shows small modal boxes and waits in each for a key, so the caller goes on only once the user
 * has answered. A box is a ScopedWindow local to its function, and both yes/no questions share one
 * key loop. Nothing here touches a table or keeps state between calls.
 */
#include "stock/stock_messages.h"

#include "screen/colours.h"
#include "screen/draw.h"
#include "screen/key_source.h"
#include "screen/window.h"

namespace {

constexpr int16_t kBoxX = 150, kBoxY = 200, kBoxWidth = 300, kBoxHeight = 100;
constexpr int16_t kBoxColour = kRed;
constexpr uint8_t kBoxStyle = kWindowList;

// Indexed by StockMessage, so the order must follow that enum; a further message also needs the
// range check in show_stock_message() widened.
const char* const kTexts[5] = {"库存的商品数量太大", "库存的商品数量太少", "库存的商品数量不够",
                               "是一种新商品, 请输入其特性", "库存中没有这种商品"};

// Reads keys until 'y'/'Y' (true) or 'n'/'N'/Esc (false); other keys are ignored.
bool read_yes_no_key() {
  for (;;) {
    KeyCode key = read_key();
    if (key == 'y' || key == 'Y') return true;
    if (key == 'n' || key == 'N' || key == kKeyEsc) return false;
  }
}

}  // namespace

// A number outside the enum opens no box and gives 0, the same as a refusal.
int16_t show_stock_message(int16_t number) {
  if (number < kStockTooHigh || number > kStockAskShortage) return 0;
  ScopedWindow box(kBoxX, kBoxY, kBoxWidth, kBoxHeight, kBoxColour, kBoxStyle);
  box.open();
  window_text(box.get(), 30, 30, kTexts[number], kWhite);
  if (number == kStockAskShortage) {
    window_text(box.get(), 50, 48, "是否添加到缺货库中[Y/N]", kWhite);
    return read_yes_no_key() ? 1 : 0;
  }
  window_text(box.get(), 80, 48, "请按任一键返回", kWhite);
  (void)read_key();
  return 0;
}

namespace {

// A box that asks for another value: text with the label written into its blanks
// at label_x, "请另输入一个值!" below; any key closes it.
void ask_for_another_value(const char* text, int16_t label_x, const char* label) {
  ScopedWindow box(kBoxX, kBoxY, kBoxWidth, kBoxHeight, kBoxColour, kBoxStyle);
  box.open();
  window_text(box.get(), 34, 20, text, kWhite);
  window_text(box.get(), label_x, 20, label, kYellow);
  window_text(box.get(), 80, 48, "请另输入一个值!", kYellow);
  (void)read_key();
}

}  // namespace

// The label is drawn over the eight blanks, which begin 32 pixels right of the text's start at 34;
// a wider label would run into the words after them.
void show_duplicate_key(const char* label) { ask_for_another_value("这个        已经存在", 66, label); }

void show_bad_quantity(const char* label) { ask_for_another_value("        必须大于 0", 34, label); }

bool confirm_deletion() {
  ScopedWindow box(kBoxX, kBoxY, kBoxWidth, kBoxHeight, kBoxColour, kBoxStyle);
  box.open();
  window_text(box.get(), 30, 40, "是否决定删除[y/n] ? ", kWhite);
  return read_yes_no_key();
}

void redraw_work_area() { draw_frame(kFrameRaised, 144, 50, 496, 370, kLightGrey); }
