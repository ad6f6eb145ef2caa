// The single-item query: the user finds a record with the lookup field, and every
// field of it (those named "Explain..." left out) is listed, one per line, as
// label, ":" and value in the work area; Up and Down scroll, Esc leaves.
#pragma once
#include <cstdint>

#include "forms/form_field.h"
#include "forms/lookup_field.h"
#include "forms/record_form.h"
#include "platform/engine/engine.h"
#include "tables/error_code.h"
#include "tables/open_table.h"
#include "tables/table_directory.h"

class SingleItemQuery {
 public:
  // columns: the lookup's field numbers, 1 to 6 bytes up to a 0, the key column first.
  SingleItemQuery(TableId table_id, const char* columns);
  // Closes what is open (results not looked at) and repaints the work area.
  ~SingleItemQuery();
  SingleItemQuery(const SingleItemQuery&) = delete;
  SingleItemQuery& operator=(const SingleItemQuery&) = delete;

  void single_item_run();

  uint8_t opened;
  int16_t field_count;
  char columns[8];
  int16_t table_id;
  int32_t position;
  FormField fields[kFormMaxFields];
  // The table and its record buffer; ENGCH while the labels are read.
  OpenTable table;
  OpenTable aux;
  int16_t shown;
  int16_t first;
  LookupField* lookup;
  uint8_t failed;
  int16_t x, y, width, height;
  int16_t rows;

 private:
  // false once an engine error was shown (failed set).
  bool check(ErrorCode code);
  void open_table();
  void read_fields();
  void read_labels();
  void read_record();
  void draw_lines();
  // Cells of a value on a line: its own width, but no further than the display area.
  uint16_t value_cells(const FormField& f) const;
};
