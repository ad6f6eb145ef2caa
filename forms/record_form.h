// The generic entry form of one record: one line per editable field (label, ":",
// value), the edit control of the field's type on the current line, pick lists
// on Ins for code fields, CODETRAN abbreviations, derived and computed fields,
// code checks and the save question. Its owner loads, clears and stores records
// and writes the record buffer itself.
#pragma once
#include <cstdint>
#include <memory>

#include "forms/control.h"
#include "forms/form_field.h"
#include "platform/engine/engine.h"
#include "tables/error_code.h"
#include "tables/first_failure.h"
#include "tables/open_table.h"
#include "tables/table_directory.h"

constexpr int kFormMaxFields = 35;

// Where the form stands (pixels) and how many lines it shows at most.
struct FormFrame {
  int16_t x = 144;
  int16_t y = 64;
  int16_t width = 496;
  int16_t height = 356;
  int16_t max_lines = 19;
};

// The answer of the editing dialogue.
enum class FormAnswer : int16_t { kDoNotSave = 0, kSave = 1, kEsc = 2 };

class RecordForm {
 public:
  RecordForm();
  virtual ~RecordForm();
  RecordForm(const RecordForm&) = delete;
  RecordForm& operator=(const RecordForm&) = delete;

  // Set by the owner before form_open.
  void form_set_frame(const FormFrame& frame) { frame_ = frame; }
  // Operations give 0 when done and 1 when the form has failed (already shown).
  int16_t form_open(TableId table_id, bool keep_background);
  int16_t form_goto(int32_t position);
  int16_t form_load();
  void form_clear(bool dates_today);
  // Do not save also when the form has failed.
  FormAnswer form_edit();
  int16_t form_store();
  void form_mark_changed(TableId table_id);

  // The first failure stops every later step of the form and of its owner.
  bool failed() const { return failure_.failed(); }
  // The fields read from the table ("Explain" fields left out), in table order.
  int16_t field_count() const { return field_count_; }
  FormField& field(int i) { return fields_[i]; }
  const FormField& field(int i) const { return fields_[i]; }
  // The field that holds table field number, or null.
  FormField* field_of(FieldHandle number);
  // The fields on lines (not derived, kept out or computed), the lines shown at
  // once, the current line and the field of the top line.
  int16_t editable_count() const { return editable_count_; }
  int16_t line_count() const { return lines_; }
  int16_t current_line() const { return current_line_; }
  int16_t first_shown() const { return first_shown_; }
  // The table the form edits and its record buffer.
  TableHandle table() const { return base_.table(); }
  RecordHandle record() const { return base_.record(); }

 protected:
  // Every table operation of the owner goes through the form's first failure too.
  bool ok(ErrorCode code) { return failure_.ok(code); }
  FirstFailure& failure() { return failure_; }
  // Lets go of the form's table while another window works on it, and takes it
  // back (0, or 1 after a failure was shown).
  void form_release_table();
  int16_t form_reopen_table();
  // After a failure that was shown (a busy table, a full disk, a lost server):
  // the form works again with every typed value kept, so that its owner can
  // let the user store the record once the cause is gone.
  void form_recover();

 private:
  FormField& current_field() { return fields_[editable_[first_shown_ + current_line_]]; }
  void draw_lines();
  void draw_text_of(const FormField& f, int16_t line);
  void start_field();
  void finish_field();
  void translate_code(FormField& f);
  void open_pick_list();
  void end_editing();
  void check_code(FormField& f);
  bool open_aux(TableId id);
  void derive_field(FormField& f);
  void compute_field(FormField& f);
  // false when Enter asks to go on editing; else the answer.
  bool save_question(FormAnswer* answer);
  // true (after the message) when the short field being edited holds a number
  // it cannot keep; editing stays on the field.
  bool short_refused();

  FormFrame frame_;
  TableId table_id_ = 0;
  int16_t field_count_ = 0;
  FormField fields_[kFormMaxFields];
  int16_t editable_count_ = 0;
  int16_t lines_ = 0;
  int16_t editable_[kFormMaxFields] = {};
  int16_t current_line_ = 0;
  int16_t first_shown_ = 0;
  FirstFailure failure_;
  OpenTable base_;
  OpenTable codetran_;
  // ENGCH, a pick or source table or CHANFLAG, within one operation.
  OpenTable aux_;
  // The edit control of the current line, while there is one.
  std::unique_ptr<Control> control_;
};
