/*
 * Turns most stock operations into a short-lived worker object: run_worker creates it with the
 * arguments it needs, calls its run method and frees it. The saved query and saved statistics do
 * this by hand, since a condition must be chosen before the worker is made. The table fields are
 * set by the constructor, and callers hand them back as the table argument of the shared
 * operations. Apart from reorganise, a result of 0 says that a worker ran, not what it achieved.
 */
#include "shell/inventory_tables.h"

#include <memory>
#include <new>

#include "maint/note_backup.h"
#include "maint/note_clearing.h"
#include "maint/note_restore.h"
#include "query/query.h"
#include "query/single_item_query.h"
#include "shell/saved_condition_chooser.h"
#include "stats/statistics.h"
#include "stock/note_deletion.h"
#include "stock/note_entry.h"
#include "stock/reorganise.h"
#include "stock/stock_settings.h"
#include "tables/error_code.h"

namespace {

// Mode byte, the pick-list columns, 0.
const char kStockInEntry[] = {2, 1, 3, 4, 5, 6, 9, 0};
const char kStockOutEntry[] = {3, 1, 3, 4, 5, 6, 9, 0};
// The leading 0 is the mode, not the end. The text must not be measured or copied as a C string,
// which would make it empty.
const char kLossEntry[] = {0, 1, 2, 3, 4, 7, 8, 0};
const char kLossModify[] = {1, 1, 2, 3, 4, 7, 8, 0};
// A mode has meaning only for the worker that gets it: 1 here goes to NoteDeletion for stock-in
// notes, while the 1 in kLossModify goes to NoteEntry for changing a loss.
const char kStockInDeletion[] = {1, 1, 3, 4, 5, 6, 9, 0};
const char kStockOutDeletion[] = {2, 1, 3, 4, 5, 6, 9, 0};
const char kLossDeletion[] = {0, 1, 2, 3, 4, 7, 8, 0};
// The single-item queries: the lookup's columns only.
const char kNoteQuery[] = {1, 3, 4, 5, 6, 9, 0};
// There is no mode byte in front, so the first 1 is already a column.
const char kStoreQuery[] = {1, 2, 3, 4, 8, 21, 0};
const char kLossQuery[] = {1, 2, 3, 4, 7, 8, 0};
// The notes' date field that a backup selects by.
constexpr int16_t kBackupDateField = 8;

bool g_fail_allocations = false;

// Makes the worker of one action, runs it and lets it go (what its run gives is
// not looked at); 1 after error 140 when there is no memory for it (nothing runs
// then), else 0.
template <typename Worker, typename Result, typename... Args>
int16_t run_worker(Result (Worker::*run)(), Args... args) {
  // Args are deduced by value, so a control array decays to a pointer; it points to a constant of
  // this file, which outlives the worker. The unique_ptr frees the worker on return.
  std::unique_ptr<Worker> worker(g_fail_allocations ? nullptr : new (std::nothrow) Worker(args...));
  if (!worker) {
    show_error(kErrNoMemory);
    return 1;
  }
  (void)((*worker).*run)();
  return 0;
}

// The runs of the workers that serve several operations.
constexpr auto kEntry = &NoteEntry::note_entry_run;
constexpr auto kDeletion = &NoteDeletion::note_deletion_run;
constexpr auto kSingleQuery = &SingleItemQuery::single_item_run;

}  // namespace

void inventory_tables_fail_allocations(bool fail) { g_fail_allocations = fail; }

InventoryTables::InventoryTables()
    : store(kStore), stock_in(kStockIn), stock_out(kStockOut), shortage(kShortage), loss(kLoss) {}

int16_t InventoryTables::stock_in_entry() { return run_worker(kEntry, stock_in, kStockInEntry); }
int16_t InventoryTables::stock_out_entry() { return run_worker(kEntry, stock_out, kStockOutEntry); }
int16_t InventoryTables::loss_entry() { return run_worker(kEntry, loss, kLossEntry); }
int16_t InventoryTables::loss_modify() { return run_worker(kEntry, loss, kLossModify); }
int16_t InventoryTables::stock_in_deletion() { return run_worker(kDeletion, stock_in, kStockInDeletion); }
int16_t InventoryTables::stock_out_deletion() { return run_worker(kDeletion, stock_out, kStockOutDeletion); }
int16_t InventoryTables::loss_deletion() { return run_worker(kDeletion, loss, kLossDeletion); }

int16_t InventoryTables::settings() { return run_worker(&StockSettings::stock_settings_run); }

// The :: is needed to reach the free function; without it the name would find this one-argument
// member and the call would not compile.
int16_t InventoryTables::reorganise(int16_t period) { return ::reorganise(store, period); }

int16_t InventoryTables::stock_in_single_query() { return run_worker(kSingleQuery, stock_in, kNoteQuery); }
int16_t InventoryTables::stock_out_single_query() { return run_worker(kSingleQuery, stock_out, kNoteQuery); }
int16_t InventoryTables::store_single_query() { return run_worker(kSingleQuery, store, kStoreQuery); }
int16_t InventoryTables::loss_single_query() { return run_worker(kSingleQuery, loss, kLossQuery); }

int16_t InventoryTables::backup(TableId notes) { return run_worker(&NoteBackup::backup_run, notes, kBackupDateField); }

int16_t InventoryTables::restore(TableId notes) { return run_worker(&NoteRestore::restore_run, notes); }

int16_t InventoryTables::clearing(TableId notes) { return run_worker(&NoteClearing::clearing_run, notes); }

int16_t InventoryTables::saved_query(TableId table) {
  char chosen[kChosenNameBytes] = {};
  // The choice comes first, so when nothing is chosen this returns 1 before a worker is allocated.
  if (!choose_saved_condition(chosen, kSavedQuery, table)) return 1;
  std::unique_ptr<Query> worker(g_fail_allocations ? nullptr : new (std::nothrow) Query(table));
  if (!worker) {
    show_error(kErrNoMemory);
    return 1;
  }
  (void)worker->run_saved(chosen, kSavedQuery);
  return 0;
}

int16_t InventoryTables::universal_query(TableId table) { return run_worker(&Query::run_universal, table); }

int16_t InventoryTables::saved_statistics(TableId table) {
  char chosen[kChosenNameBytes] = {};
  if (!choose_saved_condition(chosen, kSavedStatistics, table)) return 1;
  std::unique_ptr<Statistics> worker(g_fail_allocations ? nullptr : new (std::nothrow) Statistics(table));
  // A Statistics object whose result is null counts as lack of memory too; the unique_ptr still
  // frees the object on return.
  if (!worker || !worker->result) {
    show_error(kErrNoMemory);
    return 1;
  }
  (void)worker->run_conditional(chosen);
  return 0;
}

int16_t InventoryTables::universal_statistics(TableId table) { return run_worker(&Statistics::run_universal, table); }
