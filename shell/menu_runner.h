// One run of the menus: the stack of open menus from the bar down, the loop that
// reads keys and runs one action at a time.
#pragma once
#include <cstdint>

#include "shell/menu.h"

constexpr int kMenuStackSize = 16;

struct MenuRunner {
  Menu* stack[kMenuStackSize];
  Menu* current;
  int16_t depth;
  Menu* root;
  Menu* running_from;
};

MenuRunner make_menu_runner(Menu* root);
int16_t runner_push(MenuRunner* runner);
int16_t runner_pop(MenuRunner* runner);
void runner_pop_to_root(MenuRunner* runner);
void runner_run(MenuRunner* runner);
