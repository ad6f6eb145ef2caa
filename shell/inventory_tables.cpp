#include "shell/inventory_tables.h"

#include <new>

#include "maint/note_backup.h"
#include "maint/note_clearing.h"
#include "maint/note_restore.h"
#include "query/query.h"
#include "query/single_item_query.h"
#include "shell/reorganise.h"
#include "shell/saved_condition_chooser.h"
#include "stock/note_deletion.h"
#include "stock/note_entry.h"
#include "stock/stock_settings.h"
#include "tables/error_code.h"

namespace {

// Mode byte, the pick-list columns, 0.
const char kStockInEntry[] = {2, 1, 3, 4, 5, 6, 9, 0};
const char kStockOutEntry[] = {3, 1, 3, 4, 5, 6, 9, 0};
const char kLossEntry[] = {0, 1, 2, 3, 4, 7, 8, 0};
const char kLossModify[] = {1, 1, 2, 3, 4, 7, 8, 0};
const char kStockInDeletion[] = {1, 1, 3, 4, 5, 6, 9, 0};
const char kStockOutDeletion[] = {2, 1, 3, 4, 5, 6, 9, 0};
const char kLossDeletion[] = {0, 1, 2, 3, 4, 7, 8, 0};
// The single-item queries: the lookup's columns only.
const char kNoteQuery[] = {1, 3, 4, 5, 6, 9, 0};
const char kStoreQuery[] = {1, 2, 3, 4, 8, 21, 0};
const char kLossQuery[] = {1, 2, 3, 4, 7, 8, 0};
// The notes' date field that a backup selects by.
constexpr int16_t kBackupDateField = 8;

bool g_fail_allocations = false;

template <typename Worker, typename... Args>
Worker* make_worker(Args... args) {
  if (g_fail_allocations) return nullptr;
  return new (std::nothrow) Worker(args...);
}

int16_t no_memory() {
  show_error(kErrNoMemory);
  return 1;
}

}  // namespace

void inventory_tables_fail_allocations(bool fail) { g_fail_allocations = fail; }

InventoryTables::InventoryTables()
    : store(kStore), stock_in(kStockIn), stock_out(kStockOut), shortage(kShortage), loss(kLoss) {}

int16_t InventoryTables::run_note_entry(TableId table, const char* control) {
  NoteEntry* worker = make_worker<NoteEntry>(table, control);
  if (!worker) return no_memory();
  worker->note_entry_run();
  delete worker;
  return 0;
}

int16_t InventoryTables::run_note_deletion(TableId table, const char* control) {
  NoteDeletion* worker = make_worker<NoteDeletion>(table, control);
  if (!worker) return no_memory();
  worker->note_deletion_run();
  delete worker;
  return 0;
}

int16_t InventoryTables::stock_in_entry() { return run_note_entry(stock_in, kStockInEntry); }
int16_t InventoryTables::stock_out_entry() { return run_note_entry(stock_out, kStockOutEntry); }
int16_t InventoryTables::loss_entry() { return run_note_entry(loss, kLossEntry); }
int16_t InventoryTables::loss_modify() { return run_note_entry(loss, kLossModify); }
int16_t InventoryTables::stock_in_deletion() { return run_note_deletion(stock_in, kStockInDeletion); }
int16_t InventoryTables::stock_out_deletion() { return run_note_deletion(stock_out, kStockOutDeletion); }
int16_t InventoryTables::loss_deletion() { return run_note_deletion(loss, kLossDeletion); }

int16_t InventoryTables::settings() {
  StockSettings* worker = make_worker<StockSettings>();
  if (!worker) return no_memory();
  worker->stock_settings_run();
  delete worker;
  return 0;
}

int16_t InventoryTables::reorganise(int16_t period) { return ::reorganise(store, period); }

int16_t InventoryTables::run_single_query(TableId table, const char* control) {
  SingleItemQuery* worker = make_worker<SingleItemQuery>(table, control);
  if (!worker) return no_memory();
  worker->single_item_run();
  delete worker;
  return 0;
}

int16_t InventoryTables::stock_in_single_query() { return run_single_query(stock_in, kNoteQuery); }
int16_t InventoryTables::stock_out_single_query() { return run_single_query(stock_out, kNoteQuery); }
int16_t InventoryTables::store_single_query() { return run_single_query(store, kStoreQuery); }
int16_t InventoryTables::loss_single_query() { return run_single_query(loss, kLossQuery); }

int16_t InventoryTables::backup(TableId notes) {
  NoteBackup* worker = make_worker<NoteBackup>(notes, kBackupDateField);
  if (!worker) return no_memory();
  worker->backup_run();
  delete worker;
  return 0;
}

int16_t InventoryTables::restore(TableId notes) {
  NoteRestore* worker = make_worker<NoteRestore>(notes);
  if (!worker) return no_memory();
  worker->restore_run();
  delete worker;
  return 0;
}

int16_t InventoryTables::clearing(TableId notes) {
  NoteClearing* worker = make_worker<NoteClearing>(notes);
  if (!worker) return no_memory();
  worker->clearing_run();
  delete worker;
  return 0;
}

int16_t InventoryTables::saved_query(TableId table) {
  char chosen[kChosenNameBytes] = {};
  if (!choose_saved_condition(chosen, kSavedQuery, table)) return 1;
  Query* worker = make_worker<Query>(table);
  if (!worker) return no_memory();
  worker->run_saved(chosen, kSavedQuery);
  delete worker;
  return 0;
}

int16_t InventoryTables::universal_query(TableId table) {
  Query* worker = make_worker<Query>(table);
  if (!worker) return no_memory();
  worker->run_universal();
  delete worker;
  return 0;
}
