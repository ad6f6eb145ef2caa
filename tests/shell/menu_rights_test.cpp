/*
 * Checks which menu items stay enabled under each desk right by flattening the menu tree into one
 * string of hot-key paths and comparing it with a literal. The tests share one global tree, so
 * each builds it anew before applying rights.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/menu_rights.h"
#include "shell/menu_tree.h"

namespace {

MenuTree g_tree;

// The items left enabled, named bar.item by hot keys ("1.3", "3.3.1").
std::string enabled_items(DeskRight right) {
  build_menu_tree(&g_tree);
  apply_menu_rights(&g_tree, right);
  std::string out;
  // The lambda receives itself as self because an auto variable cannot be named in its own
  // initializer.
  auto walk = [&](auto&& self, Menu* menu, const std::string& prefix) -> void {
    for (uint16_t i = 0; i < menu->count; ++i) {
      const MenuItem* item = menu->items[i];
      // Prefixes grow with depth: "3", then "3.2", then "3.2.1".
      const std::string name = prefix.empty() ? std::string(1, item->label[0]) : prefix + "." + item->label[0];
      if (item->submenu) {
        // A submenu's opener is never listed, and its own disabled flag is ignored here.
        self(self, item->submenu, name);
      } else if (!item->disabled) {
        out += name + " ";
      }
    }
  };
  walk(walk, g_tree.root, "");
  return out;
}

struct RightCase {
  DeskRight right;
  // In walk order, with a blank after every name, the last included.
  const char* enabled;
};

const RightCase kCases[] = {
    {DeskRight::kQuery,
     "1.3 1.4 1.5 1.6 1.7 2.3 2.4 2.5 2.6 2.7 4.1 4.2 4.3 4.4 4.5 5.1 5.2 5.3 5.4 "
     "6.4 6.5 6.6 6.7 6.8 7.1 7.2 7.3 7.4 "},
    {DeskRight::kStock,
     "1.1 1.2 1.3 1.4 1.5 1.6 1.7 2.1 2.2 2.3 2.4 2.5 2.6 2.7 3.2.1 3.2.2 3.2.3 4.1 4.2 4.3 4.4 4.5 "
     "5.1 5.2 5.3 5.4 6.4 6.5 6.6 6.7 6.8 7.1 7.2 7.3 7.4 "},
    {DeskRight::kBusiness,
     "1.1 1.2 1.3 1.4 1.5 1.6 1.7 2.1 2.2 2.3 2.4 2.5 2.6 2.7 3.1 3.2.1 3.2.2 3.2.3 4.1 4.2 4.3 4.4 4.5 "
     "5.1 5.2 5.3 5.4 6.1 6.2 6.3 6.4 6.5 6.6 6.7 6.8 7.1 7.2 7.3 7.4 "},
};

TEST(MenuRights, EachRightEnablesItsItems) {
  for (const RightCase& c : kCases) {
    EXPECT_EQ(enabled_items(c.right), c.enabled) << static_cast<int>(c.right);
  }
}

TEST(MenuRights, AllLeavesEveryItemEnabled) {
  build_menu_tree(&g_tree);
  apply_menu_rights(&g_tree, DeskRight::kQuery);
  // Applied without rebuilding, so kAll must clear the flags kQuery set.
  apply_menu_rights(&g_tree, DeskRight::kAll);
  for (const MenuItem& item : g_tree.items) EXPECT_EQ(item.disabled, 0) << item.label;
}

}  // namespace
