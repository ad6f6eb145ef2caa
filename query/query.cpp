/*
 * Drives one query run from opening the table to removing the result table. run_universal and
 * run_saved differ in where the field choices come from, then meet in finish_run, which fills,
 * shows and deletes the result. A step that returns nonzero stops the run, and abandon_run and
 * leave_conditions tidy up and return 1 so that callers can return them directly. result_state
 * tells the cleanup whether a result table is left to remove.
 */
#include "query/query.h"

#include <cstring>

#include "query/result_table_hook.h"
#include "query/saved_conditions.h"
#include "screen/colours.h"
#include "screen/cursor.h"
#include "screen/draw.h"
#include "screen/fixed_text.h"
#include "screen/prompts.h"

Query::Query(TableId id)
    : TableSchema(id),
      current(nullptr),
      last_edited(nullptr),
      condition_window(nullptr),
      result_name{},
      display_flags{},
      display_count(0),
      condition_flags{},
      condition_count(0),
      name{},
      conditions_made(0),
      result_table(0),
      result_record(0),
      top(0),
      rows(19),
      result_state(0) {
  copy_text(result_name, sizeof result_name, table_name(kTmpTable));
  // Only kSchemaMaxFields cells are set; the one after them keeps the '\0' from the initializer.
  // The same holds for condition_flags.
  std::memset(display_flags, '0', kSchemaMaxFields);
  std::memset(condition_flags, '0', kSchemaMaxFields);
}

Query::~Query() {
  // The conditions hold a pointer to the condition window, so they go before it is closed.
  for (auto& c : conditions) c.reset();
  close_condition_window();
  // A run that failed half way leaves no result behind: the engine removes the
  // table with its side files (the table must be closed for that).
  if (result_state != 0) {
    (void)schema_close();
    (void)table_delete(result_name);
  }
}

bool Query::has_text_condition() const {
  // conditions is indexed by condition number, not by field number, hence the bound
  // condition_count.
  for (int i = 0; i < condition_count && i < kSchemaMaxFields; ++i)
    if (conditions[i] && conditions[i]->type_code() == '1') return true;
  return false;
}

int16_t Query::shown_labels(const char* labels[kSchemaMaxFields]) const {
  int16_t n = 0;
  for (int i = 0; i < field_count; ++i)
    if (display_flags[i] == '1') labels[n++] = fields[i].label;
  return n;
}

int16_t Query::abandon_run() {
  (void)schema_close();
  // Covers a table that was created; after a failed delete the state is 2, and the destructor
  // makes the last attempt.
  if (result_state == 1) (void)delete_result_table();
  return 1;
}

int16_t Query::fill_result_table() {
  // Records are tested only if the table could be created; either failure ends in the same
  // cleanup.
  if (create_result_table() || run_into_result_table()) return abandon_run();
  const char* labels[kSchemaMaxFields] = {};
  const int16_t n = shown_labels(labels);
  result_table_filled("query", result_name, labels, n);
  return 0;
}

int16_t Query::leave_conditions() {
  (void)schema_close();
  close_condition_window();
  return 1;
}

int16_t Query::finish_run(bool offer_saving) {
  // Must come before fill_result_table, which tests the records.
  if (has_text_condition()) ask_fuzzy_matching();
  close_condition_window();
  if (fill_result_table()) return 1;
  (void)schema_close();
  if (offer_saving) (void)name_and_save();
  (void)show_result_menu();
  // Neither a declined or failed saving nor the menu's result changes what the run returns.
  return delete_result_table();
}

int16_t Query::run_universal() {
  if (schema_open_full()) return 1;
  open_condition_window();
  (void)choose_condition_fields();  // none chosen: every record is selected
  if (create_conditions()) {
    close_condition_window();
    // No result table exists yet, so this only closes the queried table and returns 1.
    return abandon_run();
  }
  if (condition_count > 0) {
    cursor_set_shape(0x10);
    if (enter_conditions()) return leave_conditions();
    cursor_set_shape(0);
  }
  // Condition fields are always shown, so when every field has a condition there is nothing left
  // to choose.
  if (condition_count == field_count) {
    display_all_fields();
  } else if (choose_display_fields()) {
    return leave_conditions();
  }
  return finish_run(true);
}

int16_t Query::run_saved(const char* saved_name, TableId store) {
  if (schema_open_full()) return 1;
  // The flags must be loaded before create_conditions, which makes one condition per flagged
  // field.
  if (load_saved_flags(*this, saved_name, store)) {
    (void)schema_close();
    return 1;
  }
  open_condition_window();
  if (create_conditions()) {
    close_condition_window();
    return abandon_run();
  }
  if (condition_count > 0) {
    cursor_set_shape(0x10);
    const int16_t abandoned = enter_conditions();
    cursor_set_shape(0);
    if (abandoned) return leave_conditions();
  }
  // The set came from the store, so saving is not offered again.
  return finish_run(false);
}

void redraw_empty_hint_panel() {
  draw_frame(kFrameRaised, 0, 120, 144, 300, kLightGrey);
  draw_text_field(32, 128, "提示信息", kBlack, kLightGrey, 8);
}
