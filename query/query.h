// The universal query (万能查询) and the conditional query (条件查询) on one table:
// choose the condition fields, type a condition for each, choose the shown
// fields, answer the fuzzy question; every record that passes goes, reduced to
// the shown fields, into TMPTABLE, which the result menu browses and prints.
// One object serves one run. The statistics use the same steps to filter the
// records they count.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/engine/engine.h"
#include "query/query_condition.h"
#include "screen/window.h"
#include "tables/open_table.h"
#include "tables/table_schema.h"

// At most this many condition fields in one query (error 163 beyond).
constexpr int kMaxConditionFields = 18;
// Bytes of a saved name.
constexpr int kSavedNameBytes = 36;

class Query : public TableSchema {
 public:
  explicit Query(TableId table_id);
  // Destroys the conditions, and removes a TMPTABLE that a failed run left.
  ~Query() override;

  // The universal query: 0 done, 1 abandoned (any error has been shown).
  virtual int16_t run_universal();
  // The conditional query of the set saved under name in store (35 SEACOND).
  int16_t run_saved(const char* name, TableId store);
  // Asks for a name and stores the flag sets; 0, or 1 when nothing was saved.
  virtual int16_t name_and_save();
  // Browse, print or leave.
  virtual int16_t show_result_menu();

  void open_condition_window();
  void close_condition_window();
  // The check-list dialogue of the condition fields: 1 when none is chosen or
  // the choice failed, else 0.
  int16_t choose_condition_fields();
  // One condition per condition field, linked in field order: 0, or 1 when
  // memory ran out (error 140 shown).
  int16_t create_conditions();
  // The entry dialogue: 0 on F5 (run), 1 on Esc.
  int16_t enter_conditions();
  void ask_fuzzy_matching();
  // The check-list dialogue of the shown fields (the condition fields are
  // always shown): 1 when nothing is shown or the choice failed, else 0.
  int16_t choose_display_fields();
  void display_all_fields();
  // TMPTABLE with the shown fields' names and types; 0 or 1.
  int16_t create_result_table();
  // Tests every record of the table and writes those that pass; 0 or 1.
  int16_t run_into_result_table();
  // Removes TMPTABLE; 0, or 1 when the engine could not.
  int16_t delete_result_table();

  // The condition of condition field number i (0-based among the condition fields).
  QueryCondition* condition(int i) const { return i >= 0 && i < kSchemaMaxFields ? conditions[i].get() : nullptr; }
  // Whether one of the conditions is a text condition.
  bool has_text_condition() const;
  // The labels of the shown fields in field order, for the result's header.
  int16_t shown_labels(const char* labels[kSchemaMaxFields]) const;

  std::unique_ptr<QueryCondition> conditions[kSchemaMaxFields];
  QueryCondition* current;
  QueryCondition* last_edited;
  Window* condition_window;
  char result_name[kTableEntrySize];
  // Per field of the table (index = field number - 1): '1' or '0'; terminated.
  char display_flags[kSchemaMaxFields + 1];
  int8_t display_count;
  char condition_flags[kSchemaMaxFields + 1];
  int8_t condition_count;
  char name[kSavedNameBytes + 1];
  uint8_t conditions_made;
  TableHandle result_table;
  RecordHandle result_record;
  int16_t top;
  int16_t rows;
  // 0 no result table; 1 created; 2 deleting it failed.
  int16_t result_state;

 private:
  // The condition and display choices share their dialogue: the items are
  // fields (item number n is field fields_of_items[n]), Enter toggles flags.
  int16_t choose_fields(bool for_conditions);
  void draw_condition_page(bool whole_page);
  // Moves the cursor by steps conditions (negative: back); beeps when it
  // cannot go as far. true when the page moved.
  bool move_current(int steps);
  // F5 while a value is being typed takes it as Enter would.
  void confirm_typed_condition();
  // The conditions that are set read their typed texts and are listed with
  // their fields for the run (tested); 0 or 1.
  int16_t parse_conditions();
  struct Tested {
    int16_t field;  // index into fields
    QueryCondition* condition;
  };
  Tested tested_[kSchemaMaxFields] = {};
  int16_t tested_count_ = 0;
  // Whether the current record of the table passes every set condition; 1 on an engine error.
  int16_t record_passes(bool* passes);
  int16_t copy_record(RecordHandle into);
  // The run after the dialogues: TMPTABLE filled and told to the results hook.
  int16_t fill_result_table();
  // The run's table is closed; TMPTABLE left by a failure is removed.
  int16_t abandon_run();
  // The conditions were given up: the run's table and the condition window close; 1.
  int16_t leave_conditions();
  // The run after the conditions: fuzzy matching asked for where a text is set,
  // TMPTABLE filled, offered for saving where offer_saving, shown and removed.
  int16_t finish_run(bool offer_saving);
};

// The window covering the hint panel returns to the empty panel with its caption.
void redraw_empty_hint_panel();
