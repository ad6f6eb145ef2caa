/*
 * Holds the menu structure as constant tables and builds from them the windows, items and menus of
 * a MenuTree. The item tables name actions and submenus, and kMenus adds the place, size and style
 * of each menu. build_menu_tree walks kMenus once and turns indices into pointers within the same
 * tree, so the tree must stay at its address afterwards: a copy would still point into the old
 * one.
 */
#include "shell/menu_tree.h"

#include "screen/colours.h"
#include "shell/actions.h"

namespace {

// An item has either an action and submenu -1, or a null action and a menu index; item_activate
// would ignore the action if both were given.
struct ItemDefinition {
  char hot_key;
  const char* label;
  const char* hint;
  MenuAction action;
  int submenu;  // MenuIndex or -1
};

// The height is given apart from the count, so the number passed to pull_down_height must be
// changed too when an item is added.
struct MenuDefinition {
  int16_t x, y, width, height;
  uint8_t frame_style;
  char style;
  const ItemDefinition* items;
  uint16_t count;
};

// The order here is the order on the screen. A hot key is one character, so the tenth item uses
// '0'. Labels begin with a digit and a point, which the runner cuts off as two bytes for the
// status display.
const ItemDefinition kStockInItems[] = {
    {'1', "1.录入入库单  ", "  录入商品入库单信息", action_stock_in_entry, -1},
    {'2', "2.删除入库单", "  删除某一存档入库单", action_stock_in_delete, -1},
    {'3', "3.入库单项查询", "  根据指定的单一条件对入库单进行查询", action_stock_in_single_query, -1},
    {'4', "4.入库条件查询", "  根据已有的条件对入库单进行查询", action_stock_in_saved_query, -1},
    {'5', "5.入库万能查询", "  根据您输入的条件对入库单进行万能组合查询", action_stock_in_universal_query, -1},
    {'6', "6.入库条件统计", "  根据已有的条件对入库单进行统计", action_stock_in_saved_statistics, -1},
    {'7', "7.入库万能统计", "  根据您输入的条件对入库单进行万能随意统计", action_stock_in_universal_statistics, -1},
    {'8', "8.入库单备份  ", "  将一定时间内的入库单备份到软盘上", action_stock_in_backup, -1},
    {'9', "9.入库单读入  ", "  将软盘文件内的备份入库单读入到硬盘上", action_stock_in_restore, -1},
    {'0', "0.入库单库清理", "  清除硬盘上入库单库的所有信息", action_stock_in_clear, -1},
};

// The same ten operations, in the same order and with the same hot keys as for stock-in, on the
// stock-out table.
const ItemDefinition kStockOutItems[] = {
    {'1', "1.录入出库单  ", "  录入商品出库单信息", action_stock_out_entry, -1},
    {'2', "2.删除出库单", "  删除某一存档出库单", action_stock_out_delete, -1},
    {'3', "3.出库单项查询", "  根据指定的单一条件对出库单进行查询", action_stock_out_single_query, -1},
    {'4', "4.出库条件查询", "  根据已有的条件对出库单进行查询", action_stock_out_saved_query, -1},
    {'5', "5.出库万能查询", "  根据您输入的条件对出库单进行万能组合查询", action_stock_out_universal_query, -1},
    {'6', "6.出库条件统计", "  根据已有的条件对出库单进行统计", action_stock_out_saved_statistics, -1},
    {'7', "7.出库万能统计", "  根据您输入的条件对出库单进行万能随意统计", action_stock_out_universal_statistics, -1},
    {'8', "8.出库单备份  ", "  将一定时间内的出库单备份到软盘上", action_stock_out_backup, -1},
    {'9', "9.出库单读入  ", "  将软盘文件内的备份出库单读入到硬盘上", action_stock_out_restore, -1},
    {'0', "0.出库单库清理", "  清除硬盘上出库单库的所有信息", action_stock_out_clear, -1},
};

// The nested menu, opened from the second item of kSettingsItems.
const ItemDefinition kReorganiseItems[] = {
    {'1', "1.库存每月整理", "  每月月初系统自动对库存进行整理工作", action_reorganise_monthly, -1},
    {'2', "2.库存每季整理", "  每季季初系统自动对库存进行整理工作", action_reorganise_quarterly, -1},
    {'3', "3.库存每年整理", "  每年年初系统自动对库存进行整理工作", action_reorganise_yearly, -1},
};

// The second item carries the hot key '3' although its label starts with "2.".
const ItemDefinition kSettingsItems[] = {
    {'1', "1.库存管理设置", "  设置初始值和能自动报警的商品库存限量", action_stock_settings, -1},
    {'3', "2.库存定期整理", "  定期系统自动对库存进行整理工作", nullptr, kReorganiseMenu},
};

// Keys 1 to 3 query the store table, 4 and 5 the shortage table, which has no single-item query.
const ItemDefinition kStoreQueryItems[] = {
    {'1', "1.库存单项查询", "  根据指定的单一条件对库存商品进行查询", action_store_single_query, -1},
    {'2', "2.库存条件查询", "  根据已有的条件对库存商品进行查询", action_store_saved_query, -1},
    {'3', "3.库存万能查询", "  根据您输入的条件对库存商品进行万能组合查询", action_store_universal_query, -1},
    {'4', "4.缺货条件查询", "  根据已有的条件对缺货商品进行查询", action_shortage_saved_query, -1},
    {'5', "5.缺货万能查询", "  根据您输入的条件对缺货商品进行万能组合查询", action_shortage_universal_query, -1},
};

const ItemDefinition kStoreStatisticsItems[] = {
    {'1', "1.库存条件统计", "  根据已有的条件对库存商品进行统计", action_store_saved_statistics, -1},
    {'2', "2.库存万能统计", "  根据您输入的条件对库存商品进行万能组合统计", action_store_universal_statistics, -1},
    {'3', "3.缺货条件统计", "  根据已有的条件对缺货商品进行统计", action_shortage_saved_statistics, -1},
    {'4', "4.缺货万能统计", "  根据您输入的条件对缺货商品进行万能组合统计", action_shortage_universal_statistics, -1},
};

// Losses have an extra item for modifying, but none for backup, restore or clearing.
const ItemDefinition kLossItems[] = {
    {'1', "1.录入损失商品", "  录入商品损失商品信息", action_loss_entry, -1},
    {'2', "2.修改损失商品", "  修改已存档损失商品的有关信息", action_loss_modify, -1},
    {'3', "3.删除损失商品", "  删除某一存档损失商品", action_loss_delete, -1},
    {'4', "4.损失单项查询", "  根据指定的单一条件对损失商品进行查询", action_loss_single_query, -1},
    {'5', "5.损失条件查询", "  根据已有的条件对损失商品进行查询", action_loss_saved_query, -1},
    {'6', "6.损失万能查询", "  根据您输入的条件对损失商品进行万能组合查询", action_loss_universal_query, -1},
    {'7', "7.损失条件统计", "  根据已有的条件对损失商品进行统计", action_loss_saved_statistics, -1},
    {'8', "8.损失万能统计", "  根据您输入的条件对损失商品进行万能随意统计", action_loss_universal_statistics, -1},
};

// The last item's action is the one that returns 1 and so ends the menu run.
const ItemDefinition kAccessoryItems[] = {
    {'1', "1.日        历", "  万年历功能方便您查询日期", action_calendar, -1},
    {'2', "2.名 片 查 询 ", "  查询名片的内容", action_name_cards, -1},
    {'3', "3.经理日志查询", "  查询经理日志的内容", action_manager_diary, -1},
    {'4', "4.退出库存管理", "  退出库存管理，返回到上一级主菜单", action_leave, -1},
};

// No bar item has an action, so activating one takes the submenu branch of run_current_item.
const ItemDefinition kBarItems[] = {
    {'1', "1.入库管理", "  入库单的添加、修改、删除、查询和统计", nullptr, kStockInMenu},
    {'2', "2.出库管理", "  出库单的添加、修改、删除、查询和统计", nullptr, kStockOutMenu},
    {'3', "3.设置整理", "  设置初始值和报警的参数及定期整理库存", nullptr, kSettingsMenu},
    {'4', "4.库存查询", "  库存及缺货商品的查询", nullptr, kStoreQueryMenu},
    {'5', "5.库存统计", "  库存及缺货商品的统计", nullptr, kStoreStatisticsMenu},
    {'6', "6.损失管理", "  各种类型损失商品的管理", nullptr, kLossMenu},
    {'7', "7.附加功能", "  系统附加的常用功能", nullptr, kAccessoryMenu},
};

template <int N>
constexpr uint16_t count_of(const ItemDefinition (&)[N]) {
  return N;
}

// A pull-down is 18 pixels per item and 16 more high.
constexpr int16_t pull_down_height(uint16_t items) { return static_cast<int16_t>(18 * items + 16); }

// The order must follow MenuIndex, because entry m becomes tree->menus[m] and submenus are looked
// up there by index. Apart from the last one, the pull-downs share the 88-pixel step of the bar
// items: the third item is at 2 * 88 = 176, the x of the settings menu.
const MenuDefinition kMenus[kMenuCount] = {
    {0, 46, 128, pull_down_height(10), kWindowList, kMenuPullDown, kStockInItems, count_of(kStockInItems)},
    {88, 46, 128, pull_down_height(10), kWindowList, kMenuPullDown, kStockOutItems, count_of(kStockOutItems)},
    {224, 90, 128, pull_down_height(3), kWindowList, kMenuNested, kReorganiseItems, count_of(kReorganiseItems)},
    {176, 46, 128, pull_down_height(2), kWindowList, kMenuPullDown, kSettingsItems, count_of(kSettingsItems)},
    {264, 46, 128, pull_down_height(5), kWindowList, kMenuPullDown, kStoreQueryItems, count_of(kStoreQueryItems)},
    {352, 46, 128, pull_down_height(4), kWindowList, kMenuPullDown, kStoreStatisticsItems,
     count_of(kStoreStatisticsItems)},
    {440, 46, 128, pull_down_height(8), kWindowList, kMenuPullDown, kLossItems, count_of(kLossItems)},
    // Kept at x = 488, not under its bar item, so that it stays on the screen.
    {488, 46, 128, pull_down_height(4), kWindowList, kMenuPullDown, kAccessoryItems, count_of(kAccessoryItems)},
    {4, 22, 632, 24, kWindowNoSave, kMenuBar, kBarItems, count_of(kBarItems)},
};

}  // namespace

void build_menu_tree(MenuTree* tree) {
  // One counter runs through all menus, so their items lie one after another: stock-in takes 0 to
  // 9, stock-out 10 to 19, and the bar ends at 52. The tree needs room for 53 items.
  int next_item = 0;
  for (int m = 0; m < kMenuCount; ++m) {
    const MenuDefinition& menu = kMenus[m];
    tree->windows[m] = window_make(menu.x, menu.y, menu.width, menu.height, kLightGrey, menu.frame_style);
    for (uint16_t i = 0; i < menu.count; ++i) {
      const ItemDefinition& entry = menu.items[i];
      bool bar = menu.style == kMenuBar;
      int16_t x = bar ? static_cast<int16_t>(88 * i) : 0;
      int16_t y = bar ? 0 : static_cast<int16_t>(18 * i);
      // The submenu may not be filled yet; its address is enough, since make_menu's result is
      // stored in that same place when its turn comes.
      Menu* submenu = entry.submenu >= 0 ? &tree->menus[entry.submenu] : nullptr;
      MenuItem* item = &tree->items[next_item++];
      *item = make_menu_item(entry.label, entry.hot_key, x, y, entry.hint, submenu, entry.action, 0);
      tree->item_lists[m][i] = item;
    }
    tree->menus[m] = make_menu(tree->item_lists[m], menu.count, &tree->windows[m], menu.style);
  }
  tree->root = &tree->menus[kBarMenu];
}
