/*
 * Builds menus and their items, draws them in their windows and works out which item a key means.
 * Moving clears the old highlight, changes the current index and draws the new highlight, in that
 * order, because the old index is needed to redraw the item being left. Opening a submenu here
 * only draws it; the runner must still make it current and put it on its stack.
 */
#include "shell/menu.h"

#include "screen/colours.h"
#include "screen/draw.h"
#include "screen/fixed_text.h"
#include "screen/prompts.h"

namespace {
// 208 does not fit a signed char, hence the cast; menu_is_activation_key narrows the key's low
// byte the same way, so the two compare equal.
const char kBarActivation[] = {13, static_cast<char>(208), 0};
const char kPullDownActivation[] = {13, 0};
const char kBlankHint[] = "                                                   ";  // 51 blanks
}  // namespace

MenuItem make_menu_item(const char* label, char hot_key, int16_t x, int16_t y, const char* hint, Menu* submenu,
                        MenuAction action, int16_t disabled) {
  MenuItem item{};
  copy_text(item.label, sizeof item.label, label);
  item.hot_key = hot_key;
  item.x = x;
  item.y = y;
  copy_text(item.hint, sizeof item.hint, hint);
  item.submenu = submenu;
  item.action = action;
  item.disabled = disabled;
  return item;
}

int16_t item_has_action(const MenuItem* item) { return item->action ? 1 : 0; }

Activation item_activate(MenuItem* item) {
  // Disabled is tested first, so such an item neither opens nor runs anything; after that a
  // submenu wins over an action if both are set.
  if (item->disabled) return Activation::kNothing;
  if (item->submenu) {
    menu_open(item->submenu);
    return Activation::kSubmenuOpened;
  }
  if (item->action) return item->action() ? Activation::kActionEndsRun : Activation::kActionDone;
  return Activation::kNothing;
}

Menu make_menu(MenuItem** items, uint16_t count, Window* window, char style) {
  Menu m{};
  m.style = style;
  m.items = items;
  m.count = count;
  m.current = 0;
  m.window = window;
  if (style == kMenuBar) {
    m.activation_keys = kBarActivation;
    m.prev_key = static_cast<char>(kKeyLeft);
    m.next_key = static_cast<char>(kKeyRight);
  } else {
    m.activation_keys = kPullDownActivation;
    m.prev_key = static_cast<char>(kKeyUp);
    m.next_key = static_cast<char>(kKeyDown);
    // Only a pull-down directly under the bar steps sideways; closing a nested menu would reach
    // its parent, not the bar.
    if (style == kMenuPullDown) {
      m.left_key = static_cast<char>(kKeyLeft);
      m.right_key = static_cast<char>(kKeyRight);
    }
  }
  return m;
}

int16_t menu_open(Menu* menu) {
  // The runner opens a submenu through item_activate and again through runner_push; this test
  // keeps the second call from drawing it twice.
  if (menu->window->open) return 0;
  window_open(menu->window);
  if (menu->style == kMenuBar) draw_hline(8, 25, 624, kLightBlue);
  for (uint16_t i = 0; i < menu->count; ++i) {
    const MenuItem* item = menu->items[i];
    window_text_opaque(menu->window, item->x, item->y, item->label, kBlack, kLightGrey);
  }
  menu_highlight(menu, menu->current);
  return 0;
}

void menu_close(Menu* menu) { window_close(menu->window); }

void menu_highlight(Menu* menu, uint16_t i) {
  const MenuItem* item = menu->items[i];
  window_text_opaque(menu->window, item->x, item->y, item->label, kYellow, kGreen);
  show_key_hint(item->hint);
}

void menu_unhighlight(Menu* menu, uint16_t i) {
  const MenuItem* item = menu->items[i];
  window_text_opaque(menu->window, item->x, item->y, item->label, kBlack, kLightGrey);
  show_key_hint(kBlankHint);
}

void menu_select(Menu* menu, uint16_t i) {
  if (i >= menu->count) return;
  menu_unhighlight(menu, menu->current);
  menu->current = i;
  menu_highlight(menu, i);
}

void menu_prev(Menu* menu) {
  menu_unhighlight(menu, menu->current);
  // Adding count first keeps the value from going negative: with 10 items, 0 goes to (0 + 10 - 1)
  // % 10 = 9. The count must not be 0.
  menu->current = static_cast<uint16_t>((menu->current + menu->count - 1) % menu->count);
  menu_highlight(menu, menu->current);
}

void menu_next(Menu* menu) {
  menu_unhighlight(menu, menu->current);
  menu->current = static_cast<uint16_t>((menu->current + 1) % menu->count);
  menu_highlight(menu, menu->current);
}

int16_t menu_is_activation_key(const Menu* menu, KeyCode key) {
  char low = static_cast<char>(key & 0xFF);
  for (const char* k = menu->activation_keys; *k; ++k) {
    if (*k == low) return 1;
  }
  return 0;
}

// Gives the first matching index, or -1. The hot key '1' becomes 0x0031, so a code of 0x0131 does
// not match although its low byte does.
int16_t menu_find_hot_key(const Menu* menu, KeyCode key) {
  for (uint16_t i = 0; i < menu->count; ++i) {
    // The hot key is a char, sign-extended, against the whole 16-bit code.
    if (static_cast<uint16_t>(static_cast<int16_t>(menu->items[i]->hot_key)) == key) return static_cast<int16_t>(i);
  }
  return -1;
}
