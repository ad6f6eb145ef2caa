// The whole menu tree of the inventory subsystem: the bar with seven pull-downs
// and the nested reorganisation menu, 53 items in all. It lives from start-up to
// shut-down.
#pragma once
#include <cstdint>

#include "shell/menu.h"

constexpr int kMenuCount = 9;
constexpr int kMenuItemCount = 53;

struct MenuTree {
  Window windows[kMenuCount];
  Menu menus[kMenuCount];
  MenuItem items[kMenuItemCount];
  MenuItem* item_lists[kMenuCount][10];
  Menu* root;
};

// Menu indexes in the order they are built.
enum MenuIndex {
  kStockInMenu = 0,
  kStockOutMenu,
  kReorganiseMenu,
  kSettingsMenu,
  kStoreQueryMenu,
  kStoreStatisticsMenu,
  kLossMenu,
  kAccessoryMenu,
  kBarMenu,
};

void build_menu_tree(MenuTree* tree);
