// What a desk may run: the user's right decides which menu items stay enabled.
// A disabled item is still drawn and highlighted; activating it does nothing.
#pragma once
#include "shell/menu_tree.h"

// Rights in rising order; each one includes the ones before it.
enum class DeskRight { kQuery = 0, kStock = 1, kBusiness = 2, kAll = 3 };

// The right a run is limited to; everything (kAll) unless set before start-up.
void set_desk_right(DeskRight right);
DeskRight desk_right();

// The right an item's action needs: stock movements and reorganisations need
// kStock, losses and the stock settings kBusiness, backup, restore and clearing
// kAll; queries, statistics and the accessories kQuery.
DeskRight right_needed(MenuAction action);

// Disables every item of the tree whose action needs more than right.
void apply_menu_rights(MenuTree* tree, DeskRight right);
