// The statistics (统计器) of one inventory table: the dialogue "统计器对话窗口"
// chooses what to group by, what to sum and over which time; the query's own
// steps select the records into TMPTABLE; the computation writes RLTTABLE, which
// the result menu browses, prints and draws. A named statistics is kept in
// STACOND (its parameters) and SSEACOND (its query conditions) and can be run
// again, when only its dates are asked anew. One object serves one run.
#pragma once
#include <cstdint>
#include <memory>

#include "query/query.h"
#include "stats/statistics_data.h"
#include "stats/statistics_parameters.h"

class Statistics : public Query {
 public:
  explicit Statistics(TableId table_id);
  ~Statistics() override;

  // The whole dialogue, the computation, naming and the result menu: 0, or 1
  // when abandoned or failed (any error has been shown).
  int16_t run_universal() override;
  // The statistics stored under name: 0 or 1.
  int16_t run_conditional(const char* saved_name);
  int16_t show_result_menu() override;
  // Asks for a name; stores the conditions in SSEACOND and the parameters in
  // STACOND. 0, or 1 when nothing was stored.
  int16_t name_and_save() override;
  // Stores the conditions and the parameters under name in one unit of work; 0 or 1.
  int16_t save_in_one_unit(int16_t overwrite);

  // The steps, public for the tests. Each gives 0, or 1 on Esc or an error shown.
  int16_t statistics_dialogue();
  int16_t statistics_redisplay();
  int16_t choose_grouping_field();
  int16_t choose_counted_fields();
  int16_t choose_time_basis();
  int16_t choose_time_field();
  int16_t choose_year_basis();
  int16_t ask_period(bool stored);
  int16_t ask_year_periods(bool stored);
  int16_t ask_other_conditions();
  int16_t load_statistics(const char* saved_name);
  // The date prompt (the comparison's with comparison): 0 with *out set, or 1.
  int16_t ask_date(bool comparison, DateValue* out);
  // The year prompt: 0 with *year set, or 1.
  int16_t ask_year(int16_t* year);

  // The parameters as STACOND keeps them.
  StoredParameters stored_parameters() const;

  StatisticsSetup setup;
  std::unique_ptr<StatisticsResult> result;
  // The table's date fields in table order (every one of them).
  int16_t date_fields[kSchemaMaxFields];
  int16_t date_field_count;
  int16_t result_columns;
  // 2 when RLTTABLE could not be deleted on leaving the result menu.
  int16_t statistics_state;

 private:
  // The dialogue window while it is up.
  Window* dialogue_;
  void collect_date_fields();
  void show_marker(int16_t x, int16_t y);
  void blank_row(int16_t y);
  void show_basis_text();
  void show_counted_labels();
  // A statistics without a time: every record counts, nothing is compared.
  void whole_time();
  // RLTTABLE computed from TMPTABLE (which is removed afterwards) and told to
  // the results hook: 0 or 1.
  int16_t compute();
};
