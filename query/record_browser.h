// The record browser: a whole table as a grid in the work area, one column per
// field headed by its label, one line per record, a cursor bar, scrolling by
// line, by page and by column. Read-only (the name cards, the manager's diary),
// or editable: Ins adds, Space changes and Del deletes a record, with the entry
// form below the grid.
#pragma once
#include <cstdint>

#include "forms/record_form.h"
#include "tables/table_directory.h"

class RecordBrowser : public RecordForm {
 public:
  enum Mode : uint8_t { kEditable = 0, kReadOnly = 1, kEditableWide = 2 };

  // Mode 2 is the editable mode with a taller grid and a smaller form.
  RecordBrowser(TableId table_id, uint8_t mode);
  // Repaints the work area.
  ~RecordBrowser() override;

  // The key loop, again after every Tab, until Esc or a failure.
  void browse_run();
  // 1 on Tab, 0 on Esc or after a failure.
  int16_t browse_keys();

  static constexpr int kMaxColumns = 50;

  int32_t top = 0;
  int16_t first_column = 0;
  int32_t cursor = 0;
  int32_t count = 0;
  int16_t grid_width = 488;
  int16_t used_width = 0;
  int16_t grid_x = 148;
  int16_t grid_y = 72;
  int16_t lines = 0;
  int16_t shown_columns = 0;
  int16_t column_x[kMaxColumns] = {};
  uint8_t header_dirty = 0;
  int16_t table_id;
  uint8_t mode;

 private:
  // Pixels of field i's column: its column width, but never wider than the grid.
  int16_t column_pixels(int i) const;
  void lay_out_columns();
  void show_one_more_column();
  // Draws the grid lines from..lines - 1 (the background and header first when dirty).
  void draw_lines(int32_t from, int32_t to);
  void redraw() { draw_lines(0, lines); }
  void toggle_bar();
  void add_record();
  void change_record();
  void delete_record();
  // The editing loop of the form until it is saved (then written by write) or left with Esc.
  template <typename Write>
  void edit_until_saved(Write write);
};
