/*
 * Gives the menu items plain functions to run, all with the MenuAction signature. The stock
 * actions go through with_inventory_tables, which makes a fresh InventoryTables, hands it to a
 * lambda that calls one operation, and drops the result; the accessories open a calendar or a
 * read-only table browser. The return value does not report success: item_activate takes 0 as
 * carry on and non-zero as the end of the run, and only action_leave returns non-zero. The
 * functions' addresses also serve as keys in kNeeded, where the right for an action is looked up.
 */
#include "shell/actions.h"

#include <new>

#include "accessories/accessory.h"
#include "query/record_browser.h"
#include "shell/inventory_tables.h"
#include "tables/error_code.h"

namespace {

// Every stock action: a dispatcher for one operation; its result is not looked at.
template <typename Operation>
int16_t with_inventory_tables(Operation operation) {
  // The dispatcher lives on the stack for one call, so its table numbers are set afresh each time
  // and no change to it reaches the next action.
  InventoryTables tables;
  (void)operation(tables);
  // Returns 0 even when the operation gave 1, say for lack of memory or because no saved condition
  // was chosen; passing that 1 on would make item_activate report kActionEndsRun and end the whole
  // menu run.
  return 0;
}

// The accessories' browsers: a table looked through, read-only.
int16_t browse(TableId table) {
  // The nothrow form gives null instead of throwing std::bad_alloc, so the test below can report
  // the shortage and return to the menus.
  RecordBrowser* browser = new (std::nothrow) RecordBrowser(table, RecordBrowser::kReadOnly);
  if (!browser) {
    show_error(kErrNoMemory);
    return 0;
  }
  // The browser is needed only during this call and is deleted by hand right after; a return added
  // between the two would leak it.
  browser->browse_run();
  delete browser;
  return 0;
}
}  // namespace

// One path in full: stock_in_entry() runs a NoteEntry on the stock_in table with the control text
// kStockInEntry, and the menu gets 0 whatever came of it.
int16_t action_stock_in_entry() {
  return with_inventory_tables([](InventoryTables& t) { return t.stock_in_entry(); });
}
int16_t action_stock_in_delete() {
  return with_inventory_tables([](InventoryTables& t) { return t.stock_in_deletion(); });
}
int16_t action_stock_in_single_query() {
  return with_inventory_tables([](InventoryTables& t) { return t.stock_in_single_query(); });
}
// Operations shared by several tables take the table as an argument, read from the same object
// that carries them out.
int16_t action_stock_in_saved_query() {
  return with_inventory_tables([](InventoryTables& t) { return t.saved_query(t.stock_in); });
}
int16_t action_stock_in_universal_query() {
  return with_inventory_tables([](InventoryTables& t) { return t.universal_query(t.stock_in); });
}
int16_t action_stock_in_saved_statistics() {
  return with_inventory_tables([](InventoryTables& t) { return t.saved_statistics(t.stock_in); });
}
int16_t action_stock_in_universal_statistics() {
  return with_inventory_tables([](InventoryTables& t) { return t.universal_statistics(t.stock_in); });
}
int16_t action_stock_in_backup() {
  return with_inventory_tables([](InventoryTables& t) { return t.backup(t.stock_in); });
}
int16_t action_stock_in_restore() {
  return with_inventory_tables([](InventoryTables& t) { return t.restore(t.stock_in); });
}
// The right for this is applied through the menu item's disabled flag, not here: right_needed ties
// clearing to kAll.
int16_t action_stock_in_clear() {
  return with_inventory_tables([](InventoryTables& t) { return t.clearing(t.stock_in); });
}

int16_t action_stock_out_entry() {
  return with_inventory_tables([](InventoryTables& t) { return t.stock_out_entry(); });
}
int16_t action_stock_out_delete() {
  return with_inventory_tables([](InventoryTables& t) { return t.stock_out_deletion(); });
}
int16_t action_stock_out_single_query() {
  return with_inventory_tables([](InventoryTables& t) { return t.stock_out_single_query(); });
}
int16_t action_stock_out_saved_query() {
  return with_inventory_tables([](InventoryTables& t) { return t.saved_query(t.stock_out); });
}
int16_t action_stock_out_universal_query() {
  return with_inventory_tables([](InventoryTables& t) { return t.universal_query(t.stock_out); });
}
int16_t action_stock_out_saved_statistics() {
  return with_inventory_tables([](InventoryTables& t) { return t.saved_statistics(t.stock_out); });
}
int16_t action_stock_out_universal_statistics() {
  return with_inventory_tables([](InventoryTables& t) { return t.universal_statistics(t.stock_out); });
}
int16_t action_stock_out_backup() {
  return with_inventory_tables([](InventoryTables& t) { return t.backup(t.stock_out); });
}
int16_t action_stock_out_restore() {
  return with_inventory_tables([](InventoryTables& t) { return t.restore(t.stock_out); });
}
int16_t action_stock_out_clear() {
  return with_inventory_tables([](InventoryTables& t) { return t.clearing(t.stock_out); });
}

int16_t action_stock_settings() {
  return with_inventory_tables([](InventoryTables& t) { return t.settings(); });
}
// The argument picks the period: 0 for monthly, 1 for quarterly, 2 for yearly. It is passed on
// unchanged together with the store table.
int16_t action_reorganise_monthly() {
  return with_inventory_tables([](InventoryTables& t) { return t.reorganise(0); });
}
int16_t action_reorganise_quarterly() {
  return with_inventory_tables([](InventoryTables& t) { return t.reorganise(1); });
}
int16_t action_reorganise_yearly() {
  return with_inventory_tables([](InventoryTables& t) { return t.reorganise(2); });
}

int16_t action_store_single_query() {
  return with_inventory_tables([](InventoryTables& t) { return t.store_single_query(); });
}
int16_t action_store_saved_query() {
  return with_inventory_tables([](InventoryTables& t) { return t.saved_query(t.store); });
}
int16_t action_store_universal_query() {
  return with_inventory_tables([](InventoryTables& t) { return t.universal_query(t.store); });
}
// The shortage table goes through the same query code as the store and differs only in the table
// number given.
int16_t action_shortage_saved_query() {
  return with_inventory_tables([](InventoryTables& t) { return t.saved_query(t.shortage); });
}
int16_t action_shortage_universal_query() {
  return with_inventory_tables([](InventoryTables& t) { return t.universal_query(t.shortage); });
}

int16_t action_store_saved_statistics() {
  return with_inventory_tables([](InventoryTables& t) { return t.saved_statistics(t.store); });
}
int16_t action_store_universal_statistics() {
  return with_inventory_tables([](InventoryTables& t) { return t.universal_statistics(t.store); });
}
int16_t action_shortage_saved_statistics() {
  return with_inventory_tables([](InventoryTables& t) { return t.saved_statistics(t.shortage); });
}
int16_t action_shortage_universal_statistics() {
  return with_inventory_tables([](InventoryTables& t) { return t.universal_statistics(t.shortage); });
}

int16_t action_loss_entry() {
  return with_inventory_tables([](InventoryTables& t) { return t.loss_entry(); });
}
int16_t action_loss_modify() {
  return with_inventory_tables([](InventoryTables& t) { return t.loss_modify(); });
}
int16_t action_loss_delete() {
  return with_inventory_tables([](InventoryTables& t) { return t.loss_deletion(); });
}
int16_t action_loss_single_query() {
  return with_inventory_tables([](InventoryTables& t) { return t.loss_single_query(); });
}
int16_t action_loss_saved_query() {
  return with_inventory_tables([](InventoryTables& t) { return t.saved_query(t.loss); });
}
int16_t action_loss_universal_query() {
  return with_inventory_tables([](InventoryTables& t) { return t.universal_query(t.loss); });
}
int16_t action_loss_saved_statistics() {
  return with_inventory_tables([](InventoryTables& t) { return t.saved_statistics(t.loss); });
}
int16_t action_loss_universal_statistics() {
  return with_inventory_tables([](InventoryTables& t) { return t.universal_statistics(t.loss); });
}

int16_t action_calendar() {
  accessory_calendar();
  return 0;
}
int16_t action_name_cards() { return browse(kNameCard); }
int16_t action_manager_diary() { return browse(kManagerDiary); }

// The non-zero result becomes kActionEndsRun in item_activate and makes runner_run return.
int16_t action_leave() { return 1; }
