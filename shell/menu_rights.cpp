/*
 * Enables or disables the items that have an action by comparing the right each needs with the
 * right given. This must come after build_menu_tree, which creates its items enabled.
 * apply_menu_rights uses its argument, not the right stored by set_desk_right.
 */
#include "shell/menu_rights.h"

#include "shell/actions.h"

namespace {

DeskRight g_right = DeskRight::kAll;

struct Needed {
  MenuAction action;
  DeskRight right;
};

const Needed kNeeded[] = {
    {action_stock_in_entry, DeskRight::kStock},     {action_stock_out_entry, DeskRight::kStock},
    {action_stock_in_delete, DeskRight::kStock},    {action_stock_out_delete, DeskRight::kStock},
    {action_reorganise_monthly, DeskRight::kStock}, {action_reorganise_quarterly, DeskRight::kStock},
    {action_reorganise_yearly, DeskRight::kStock},  {action_loss_entry, DeskRight::kBusiness},
    {action_loss_modify, DeskRight::kBusiness},     {action_loss_delete, DeskRight::kBusiness},
    {action_stock_settings, DeskRight::kBusiness},  {action_stock_in_backup, DeskRight::kAll},
    {action_stock_out_backup, DeskRight::kAll},     {action_stock_in_restore, DeskRight::kAll},
    {action_stock_out_restore, DeskRight::kAll},    {action_stock_in_clear, DeskRight::kAll},
    {action_stock_out_clear, DeskRight::kAll},
};

}  // namespace

void set_desk_right(DeskRight right) { g_right = right; }
DeskRight desk_right() { return g_right; }

DeskRight right_needed(MenuAction action) {
  for (const Needed& n : kNeeded) {
    if (n.action == action) return n.right;
  }
  // An action missing from kNeeded falls back to the lowest right, so a new restricted action must
  // be added to that table.
  return DeskRight::kQuery;
}

void apply_menu_rights(MenuTree* tree, DeskRight right) {
  for (MenuItem& item : tree->items) {
    if (!item.action) continue;  // submenus stay open to look into
    // With kStock (1), an action needing kBusiness (2) gives 1. Writing 0 otherwise lets a later
    // call with a higher right enable items again.
    item.disabled = right_needed(item.action) > right ? 1 : 0;
  }
}
