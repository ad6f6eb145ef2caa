// The actions of the menu items: each creates the worker of its function, runs
// its one operation, destroys it and returns 0; the leave item returns 1.
#pragma once
#include <cstdint>

// Declares the functions that menu items can hold as their action. They take no arguments and
// share one signature, so item_activate can call any of them through the item's pointer and needs
// to look only at whether the result is zero. An operation that fails or is cancelled still gives
// 0, so a caller can't learn the outcome from the return value.
int16_t action_stock_in_entry();
int16_t action_stock_in_delete();
int16_t action_stock_in_single_query();
int16_t action_stock_in_saved_query();
int16_t action_stock_in_universal_query();
int16_t action_stock_in_saved_statistics();
int16_t action_stock_in_universal_statistics();
int16_t action_stock_in_backup();
int16_t action_stock_in_restore();
int16_t action_stock_in_clear();

int16_t action_stock_out_entry();
int16_t action_stock_out_delete();
int16_t action_stock_out_single_query();
int16_t action_stock_out_saved_query();
int16_t action_stock_out_universal_query();
int16_t action_stock_out_saved_statistics();
int16_t action_stock_out_universal_statistics();
int16_t action_stock_out_backup();
int16_t action_stock_out_restore();
int16_t action_stock_out_clear();

// Settings and reorganising take no table choice from the menu; the period is fixed by which
// function is called.
int16_t action_stock_settings();
int16_t action_reorganise_monthly();
int16_t action_reorganise_quarterly();
int16_t action_reorganise_yearly();

int16_t action_store_single_query();
int16_t action_store_saved_query();
int16_t action_store_universal_query();
int16_t action_shortage_saved_query();
int16_t action_shortage_universal_query();

int16_t action_store_saved_statistics();
int16_t action_store_universal_statistics();
int16_t action_shortage_saved_statistics();
int16_t action_shortage_universal_statistics();

int16_t action_loss_entry();
int16_t action_loss_modify();
int16_t action_loss_delete();
int16_t action_loss_single_query();
int16_t action_loss_saved_query();
int16_t action_loss_universal_query();
int16_t action_loss_saved_statistics();
int16_t action_loss_universal_statistics();

int16_t action_calendar();
int16_t action_name_cards();
int16_t action_manager_diary();
// A new action must return 0 unless it is meant to end the menu run as this one does.
int16_t action_leave();
