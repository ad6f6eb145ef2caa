// Menus: the bar across the top and the pull-downs below it, their items, the
// highlight and the hot keys.
#pragma once
#include <cstdint>

#include "screen/key_code.h"
#include "screen/window.h"

struct Menu;
using MenuAction = int16_t (*)();

struct MenuItem {
  char label[20];
  char hot_key;
  int16_t x;
  int16_t y;
  char hint[80];
  Menu* submenu;
  MenuAction action;
  int16_t disabled;
};

enum MenuStyle : char { kMenuBar = 0, kMenuPullDown = 1, kMenuNested = 2 };

struct Menu {
  char style;
  MenuItem** items;
  uint16_t count;
  uint16_t current;
  const char* activation_keys;
  char prev_key;
  char next_key;
  char left_key;
  char right_key;
  Window* window;
};

MenuItem make_menu_item(const char* label, char hot_key, int16_t x, int16_t y, const char* hint, Menu* submenu,
                        MenuAction action, int16_t disabled);
int16_t item_has_action(const MenuItem* item);
// What activating an item did: nothing (disabled, or neither a submenu nor an
// action), its submenu opened, or its action ran and returned 0 (the run goes
// on) or non-zero (the run ends).
enum class Activation : int16_t { kNothing = 0, kSubmenuOpened = 1, kActionDone = 2, kActionEndsRun = 3 };

Activation item_activate(MenuItem* item);

Menu make_menu(MenuItem** items, uint16_t count, Window* window, char style);
int16_t menu_open(Menu* menu);
void menu_close(Menu* menu);
void menu_highlight(Menu* menu, uint16_t i);
void menu_unhighlight(Menu* menu, uint16_t i);
void menu_select(Menu* menu, uint16_t i);
void menu_prev(Menu* menu);
void menu_next(Menu* menu);
int16_t menu_is_activation_key(const Menu* menu, KeyCode key);
int16_t menu_find_hot_key(const Menu* menu, KeyCode key);
