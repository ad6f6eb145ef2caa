// The generic entry form of one record: one line per editable field (label, ":",
// value), the edit control of the field's type on the current line, pick lists
// on Ins for code fields, CODETRAN abbreviations, derived and computed fields,
// code checks and the save question. Its owner loads, clears and stores records
// and writes the record buffer itself.
#pragma once
#include <cstdint>
#include <memory>

#include "forms/control.h"
#include "platform/engine/engine.h"
#include "tables/error_code.h"
#include "tables/open_table.h"
#include "tables/table_directory.h"

constexpr int kFormMaxFields = 35;

struct FormField {
  char name[25] = {};
  // From ENGCH: "X" derived, "M" kept out of the lines, "A" computed, "Z" and "G"
  // code fields, "P" percentage, anything else plain.
  char field_class = ' ';
  TableId pick_table = 0;
  uint8_t field_number = 0;
  // Letters of ENGCH field 4 as alphabet positions, ended by 0.
  uint8_t spec[7] = {};
  char label[9] = {};
  char type = 'A';
  uint8_t width = 0;
  uint16_t column_width = 0;
  std::unique_ptr<char[]> text;  // width + 1 bytes
  // The value by type: "N" and "$" number, "D" date, "S" short; "A" keeps its text.
  double number = 0;
  DateValue date = 0;
  int16_t short_value = 0;
  // A value that is not there: a date loaded blank or left empty, a number
  // loaded blank and left so; stored blank.
  bool blank = false;
};

class RecordForm {
 public:
  RecordForm();
  virtual ~RecordForm();
  RecordForm(const RecordForm&) = delete;
  RecordForm& operator=(const RecordForm&) = delete;

  // Operations give 0 when done and 1 when the form has failed (already shown).
  int16_t form_open(TableId table_id, bool keep_background);
  int16_t form_goto(int32_t position);
  int16_t form_load();
  void form_clear(bool dates_today);
  // 1 save, 0 do not save (also when failed), 2 Esc.
  int16_t form_edit();
  int16_t form_store();
  void form_mark_changed(TableId table_id);
  ErrorCode form_check(ErrorCode code);

  // The table the form edits and its record buffer.
  TableHandle table() const { return base_.table(); }
  RecordHandle record() const { return base_.record(); }

  uint8_t opened = 0;
  int16_t field_count = 0;
  FormField fields[kFormMaxFields];
  int16_t editable_count = 0;
  int16_t lines = 0;
  int16_t editable[kFormMaxFields] = {};
  int16_t current_line = 0;
  int16_t first_shown = 0;
  uint8_t failed = 0;
  // Set by the owner before form_open.
  int16_t x = 144;
  int16_t y = 64;
  int16_t width = 496;
  int16_t height = 356;
  int16_t max_lines = 19;

  // The field on the current line.
  FormField& current_field() { return fields[editable[first_shown + current_line]]; }

 protected:
  // Lets go of the form's table while another window works on it, and takes it
  // back (0, or 1 after a failure was shown).
  void form_release_table();
  int16_t form_reopen_table();

 private:
  void draw_lines();
  void draw_text_of(const FormField& f, int16_t line);
  void start_field();
  void finish_field();
  void destroy_control();
  void translate_code(FormField& f);
  void open_pick_list();
  void end_editing();
  void text_to_value(FormField& f);
  void check_code(FormField& f);
  bool open_aux(TableId id);
  void close_aux();
  void derive_field(FormField& f);
  int16_t save_question();
  // true (after the message) when the short field being edited holds a number
  // it cannot keep; editing stays on the field.
  bool short_refused();
  short read_value(RecordHandle from, FieldHandle field, FormField& into);
  short put_value(RecordHandle into, FieldHandle field, const FormField& f);

  TableId table_id_ = 0;
  OpenTable base_;
  OpenTable codetran_;
  OpenTable aux_;
  // The edit control of the current line, while there is one.
  std::unique_ptr<Control> control_;
};

// The code letters of ENGCH field 4 turned into numbers: "A" = 1, "B" = 2, ...
// up to the first NUL, "0" or other character, which ends the list.
void convert_spec(const char* letters, uint8_t out[7]);
