// The dispatcher of the stock actions: it knows the five tables of the stock and
// turns each menu function into its worker with the right table and control
// text (a mode byte, then the 1-based field numbers of the pick list, then 0).
#pragma once
#include <cstdint>

#include "tables/table_directory.h"

class InventoryTables {
 public:
  InventoryTables();

  // Each returns 0 when the worker ran, 1 when it could not be created (error 140 shown).
  int16_t stock_in_entry();
  int16_t stock_out_entry();
  int16_t loss_entry();
  int16_t loss_modify();
  int16_t stock_in_deletion();
  int16_t stock_out_deletion();
  int16_t loss_deletion();
  int16_t settings();
  int16_t stock_in_single_query();
  int16_t stock_out_single_query();
  int16_t store_single_query();
  int16_t loss_single_query();
  // The conditional query: a set of the table chosen from SEACOND, run by its
  // name; 1 when none was chosen. The universal query of the table.
  int16_t saved_query(TableId table);
  int16_t universal_query(TableId table);
  // The conditional statistics: a set of the table chosen from STACOND, run by
  // its name; 1 when none was chosen. The universal statistics of the table.
  int16_t saved_statistics(TableId table);
  int16_t universal_statistics(TableId table);
  // Backup (by the date field 8), restore and clearing of a note table.
  int16_t backup(TableId notes);
  int16_t restore(TableId notes);
  int16_t clearing(TableId notes);
  // 0 when the whole of STORE was processed, else 1 (the error has been shown).
  int16_t reorganise(int16_t period);

  int16_t store;
  int16_t stock_in;
  int16_t stock_out;
  int16_t shortage;
  int16_t loss;
};

// Tests: make the next worker allocations fail, as when memory runs out.
void inventory_tables_fail_allocations(bool fail);
