/*
 * Keeps the stack of open menus and turns keys into moves, openings and actions until the run
 * ends. Between keys, current is the top of the stack and the root bar lies at the bottom. The
 * pull-downs are closed before an action runs, and afterwards the loop goes on from the bar.
 */
#include "shell/menu_runner.h"

#include "screen/help_topics.h"
#include "screen/key_source.h"
#include "screen/prompts.h"

namespace {

char low_byte(KeyCode key) { return static_cast<char>(key & 0xFF); }

MenuItem* current_item(Menu* menu) { return menu->items[menu->current]; }

// Left or Right in a pull-down: close it, move along the bar until an item
// activates, and open what it opens. Returns the activation result.
Activation step_along_bar(MenuRunner* r, void (*step)(Menu*)) {
  // From a pull-down this makes the bar current, which the steps below rely on.
  runner_pop(r);
  Activation result = Activation::kNothing;
  // A bar whose items are all disabled would never stop; one round is enough.
  for (uint16_t tries = 0; result == Activation::kNothing && tries < r->current->count; ++tries) {
    step(r->current);
    result = item_activate(current_item(r->current));
  }
  return result;
}

// Runs the current item of the current menu; true when the run ends.
bool run_current_item(MenuRunner* r) {
  MenuItem* item = current_item(r->current);
  Activation result;
  if (item_has_action(item)) {
    // The menu is remembered before popping, because current then becomes the root; the menu's own
    // index still finds the item.
    r->running_from = r->current;
    runner_pop_to_root(r);
    // The + 2 skips the number and point: "1.入库管理" is shown as "入库管理".
    show_status_section(current_item(r->root)->label + 2);
    show_status_item(current_item(r->running_from)->label + 2);
    result = item_activate(current_item(r->running_from));
    r->running_from = nullptr;
    clear_status_path();
  } else {
    result = item_activate(item);
    if (result == Activation::kSubmenuOpened) {
      // item_activate has already drawn the submenu; the push records it on the stack, and its
      // menu_open returns at once.
      r->current = item->submenu;
      runner_push(r);
    }
  }
  return result == Activation::kActionEndsRun;
}

}  // namespace

MenuRunner make_menu_runner(Menu* root) {
  MenuRunner r{};
  r.depth = -1;
  r.current = nullptr;
  r.root = root;
  r.running_from = nullptr;
  return r;
}

int16_t runner_push(MenuRunner* r) {
  // The stack holds 16 menus, so at depth 15 it is full and the push is refused.
  if (r->depth >= kMenuStackSize - 1) return 1;
  ++r->depth;
  r->stack[r->depth] = r->current;
  menu_open(r->current);
  return 0;
}

int16_t runner_pop(MenuRunner* r) {
  // Refuses an empty stack, a current menu that is not on top, and the root, so the bar is not
  // closed here.
  if (r->depth < 0 || r->current != r->stack[r->depth] || r->current == r->root) return 1;
  menu_close(r->current);
  --r->depth;
  r->current = r->stack[r->depth];
  return 0;
}

void runner_pop_to_root(MenuRunner* r) {
  while (r->depth >= 0 && r->stack[r->depth] != r->root) {
    if (runner_pop(r) != 0) break;
  }
}

void runner_run(MenuRunner* r) {
  r->current = r->root;
  bool push = true;
  for (;;) {
    // Needed for the bar at the start and for a submenu opened by a sideways step;
    // run_current_item pushes its own.
    if (push) runner_push(r);
    push = false;
    KeyCode key = read_key_help(kHelpMenus);
    char low = low_byte(key);
    if (low == r->current->left_key || low == r->current->right_key) {
      const Activation result = step_along_bar(r, low == r->current->left_key ? menu_prev : menu_next);
      if (result == Activation::kSubmenuOpened) {
        r->current = current_item(r->current)->submenu;
        push = true;
      }
    } else if (menu_is_activation_key(r->current, key)) {
      if (run_current_item(r)) return;
    } else if (low == r->current->prev_key) {
      menu_prev(r->current);
    } else if (low == r->current->next_key) {
      menu_next(r->current);
    } else {
      int16_t i = menu_find_hot_key(r->current, key);
      if (i != -1) {
        menu_select(r->current, static_cast<uint16_t>(i));
        if (run_current_item(r)) return;
      } else if (key == kKeyEsc) {
        // Esc on the bar ends the run; deeper down it closes one menu, and the parent's hint then
        // replaces that of the closed one.
        if (r->current == r->root) return;
        runner_pop(r);
        show_key_hint(current_item(r->current)->hint);
      }
    }
  }
}
