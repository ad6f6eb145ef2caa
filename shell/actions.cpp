#include "shell/actions.h"

// Functions whose worker is not in this build yet return to the menus at once.
namespace {
int16_t not_built() { return 0; }
}  // namespace

int16_t action_stock_in_entry() { return not_built(); }
int16_t action_stock_in_delete() { return not_built(); }
int16_t action_stock_in_single_query() { return not_built(); }
int16_t action_stock_in_saved_query() { return not_built(); }
int16_t action_stock_in_universal_query() { return not_built(); }
int16_t action_stock_in_saved_statistics() { return not_built(); }
int16_t action_stock_in_universal_statistics() { return not_built(); }
int16_t action_stock_in_backup() { return not_built(); }
int16_t action_stock_in_restore() { return not_built(); }
int16_t action_stock_in_clear() { return not_built(); }

int16_t action_stock_out_entry() { return not_built(); }
int16_t action_stock_out_delete() { return not_built(); }
int16_t action_stock_out_single_query() { return not_built(); }
int16_t action_stock_out_saved_query() { return not_built(); }
int16_t action_stock_out_universal_query() { return not_built(); }
int16_t action_stock_out_saved_statistics() { return not_built(); }
int16_t action_stock_out_universal_statistics() { return not_built(); }
int16_t action_stock_out_backup() { return not_built(); }
int16_t action_stock_out_restore() { return not_built(); }
int16_t action_stock_out_clear() { return not_built(); }

int16_t action_stock_settings() { return not_built(); }
int16_t action_reorganise_monthly() { return not_built(); }
int16_t action_reorganise_quarterly() { return not_built(); }
int16_t action_reorganise_yearly() { return not_built(); }

int16_t action_store_single_query() { return not_built(); }
int16_t action_store_saved_query() { return not_built(); }
int16_t action_store_universal_query() { return not_built(); }
int16_t action_shortage_saved_query() { return not_built(); }
int16_t action_shortage_universal_query() { return not_built(); }

int16_t action_store_saved_statistics() { return not_built(); }
int16_t action_store_universal_statistics() { return not_built(); }
int16_t action_shortage_saved_statistics() { return not_built(); }
int16_t action_shortage_universal_statistics() { return not_built(); }

int16_t action_loss_entry() { return not_built(); }
int16_t action_loss_modify() { return not_built(); }
int16_t action_loss_delete() { return not_built(); }
int16_t action_loss_single_query() { return not_built(); }
int16_t action_loss_saved_query() { return not_built(); }
int16_t action_loss_universal_query() { return not_built(); }
int16_t action_loss_saved_statistics() { return not_built(); }
int16_t action_loss_universal_statistics() { return not_built(); }

int16_t action_calendar() { return not_built(); }
int16_t action_name_cards() { return not_built(); }
int16_t action_manager_diary() { return not_built(); }

int16_t action_leave() { return 1; }
