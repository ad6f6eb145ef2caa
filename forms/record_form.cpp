/*
 * Shows the fields of one table record as lines on the screen, lets the user edit them and puts
 * the result back into the record buffer. form_open loads the field descriptions first; form_goto
 * and form_load, or form_clear, then supply the values, form_edit changes them and form_store
 * writes them to the buffer. Only one field at a time has an edit control: start_field creates it
 * from the field's text and finish_field takes the text back. base_ and codetran_ stay open
 * between calls, while aux_ is opened and closed for one helper table after another. The first
 * failure is kept and makes the main methods return early until form_recover clears it.
 */
#include "forms/record_form.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "forms/date_field.h"
#include "forms/field_value.h"
#include "forms/lookup_field.h"
#include "forms/number_field.h"
#include "forms/text_field.h"
#include "forms/text_to_long.h"
#include "forms/value_text.h"
#include "platform/dos/dos.h"
#include "screen/colours.h"
#include "screen/draw.h"
#include "screen/fixed_text.h"
#include "screen/help_topics.h"
#include "screen/key_source.h"
#include "screen/prompts.h"
#include "screen/window.h"
#include "tables/engch.h"
#include "tables/table_schema.h"

namespace {

constexpr uint8_t kDialogStyle = kWindowList;
constexpr int16_t kDialogX = 150, kDialogY = 200, kDialogW = 300, kDialogH = 100;

const char kFormHint[] =
    "请输入相应的内容，↑、↓键上下移动，若该项为绿底色显示，则可按Ins 键对需要录入的内容进行选择，也可以直接输入内容，"
    "Esc 键结束。";

int16_t clamp_short(double v) {
  // NaN compares unequal even to itself. It has to be caught first, because it would pass both
  // range tests and converting it to an integer is undefined.
  if (!(v == v)) return 0;  // NaN
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<int16_t>(v);
}

DateValue clamp_date(double v) {
  if (!(v == v)) return 0;
  // Converting a double outside the target's range is undefined, so the limits are applied before
  // the cast.
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483648.0) return INT32_MIN;
  return static_cast<DateValue>(v);
}

}  // namespace

RecordForm::RecordForm() = default;

// The control goes before the tables, the tables in the reverse order of opening.
RecordForm::~RecordForm() {
  control_.reset();
  (void)aux_.close();
  (void)codetran_.close();
  (void)base_.close();
}

FormField* RecordForm::field_of(FieldHandle number) {
  for (int i = 0; i < field_count_; ++i)
    if (fields_[i].field_number == number) return &fields_[i];
  // Also null for a field that form_open left out. The pointer goes into fields_, whose entries
  // the next form_open overwrites.
  return nullptr;
}

bool RecordForm::open_aux(TableId id) { return ok(aux_.open(table_name(id))); }

// Closes just the base table; the field descriptions and table_id_ remain, so form_reopen_table
// can open the same table again.
void RecordForm::form_release_table() { (void)base_.close(); }

int16_t RecordForm::form_reopen_table() { return ok(base_.open(table_name(table_id_))) ? 0 : 1; }

int16_t RecordForm::form_open(TableId table_id, bool keep_background) {
  if (failed()) return 1;
  table_id_ = table_id;
  if (!ok(base_.open(table_name(table_id)))) return 1;
  if (!ok(codetran_.open(table_name(kCodeTran)))) return 1;
  // A handle of this opening; after form_release_table and form_reopen_table it has to be fetched
  // again from base_.
  const TableHandle table = base_.table();

  short count = 0;
  if (!ok(table_field_count(table, &count))) return 1;
  field_count_ = 0;
  for (short n = 1; n <= count && field_count_ < kFormMaxFields; ++n) {
    FormField& f = fields_[field_count_];
    if (!ok(field_name(table, n, 25, f.name))) return 1;
    // A skipped field does not raise field_count_, so the next one takes over its slot. After
    // that, places in fields_ and field numbers differ, which is why field_number is stored: if
    // field 3 is skipped, field 4 lies in fields_[2].
    if (std::strncmp(f.name, "Explain", 7) == 0) continue;
    char type[5] = {};
    if (!ok(field_type(table, n, 5, type))) return 1;
    f.type = static_cast<FieldType>(type[0]);
    f.width = display_width(type);
    // A column is at least 8 wide, the width in which draw_lines shows the label.
    f.column_width = f.width < 8 ? 8 : f.width;
    f.field_number = static_cast<uint8_t>(n);
    // One byte more than the width for the terminator, zeroed so that the text starts empty.
    f.text.reset(new (std::nothrow) char[f.width + 1u]());
    if (!f.text) {
      ok(kErrNoMemory);
      return 1;
    }
    ++field_count_;
  }

  if (!open_aux(kEngch)) return 1;
  editable_count_ = 0;
  for (int i = 0; i < field_count_; ++i) {
    FormField& f = fields_[i];
    EngchEntry entry;
    // Leaves the loop instead of the method, so that aux_ is closed below before the failure is
    // reported.
    if (!ok(engch_entry(aux_, f.name, &entry))) break;
    take_engch_entry(entry, &f);
    letters_to_positions(entry.code, f.letters);
    if (f.field_class == FieldClass::kAddableCode) {  // its pick list shows the code alone
      std::memset(f.letters, 0, sizeof f.letters);
      f.letters[0] = 1;
    }
    // editable_ maps a place among the visible fields to its index in fields_; the cursor counts
    // in editable_, so hidden classes cannot be reached by it.
    if (!is_hidden_class(f.field_class)) editable_[editable_count_++] = static_cast<int16_t>(i);
  }
  (void)aux_.close();
  if (failed()) return 1;
  // With 14 visible fields and room for 10 lines, 10 are shown and form_edit scrolls to the rest.
  lines_ = editable_count_ < frame_.max_lines ? editable_count_ : frame_.max_lines;
  if (lines_ < 0) lines_ = 0;
  if (!keep_background)
    draw_frame(kFrameSunken, frame_.x + 4, frame_.y + 4, frame_.width - 8, frame_.height - 8, kCyan);
  return 0;
}

int16_t RecordForm::form_goto(int32_t position) {
  if (failed()) return 1;
  // The caller counts from 0 and the engine from 1. This only moves to the record; form_load then
  // reads it.
  return ok(record_goto(base_.table(), position + 1)) ? 0 : 1;
}

int16_t RecordForm::form_load() {
  if (failed()) return 1;
  if (!ok(record_get(base_.table(), base_.record()))) return 1;
  for (int i = 0; i < field_count_; ++i) {
    if (!ok(read_field_value(base_.record(), fields_[i].field_number, fields_[i]))) return 1;
  }
  return 0;
}

void RecordForm::form_clear(bool dates_today) {
  if (failed()) return;
  char today[24] = {};
  if (dates_today) {
    // Read once before the loop, so the date fields of one form cannot get different days around
    // midnight.
    const DosDate d = dos_today();
    format_date_form(static_cast<int16_t>(d.year), static_cast<int16_t>(d.month), static_cast<int16_t>(d.day), today,
                     sizeof today);
  }
  for (int i = 0; i < field_count_; ++i) {
    FormField& f = fields_[i];
    f.text[0] = '\0';
    f.number = 0;
    f.date = 0;
    f.short_value = 0;
    // A date starts as blank, the other types as zero or empty text.
    f.blank = f.type == FieldType::kDate;
    if (dates_today && f.type == FieldType::kDate) {
      copy_text(f.text.get(), f.width + 1u, today);
      // Only the text was set above; the conversion brings the stored value into line with it.
      ok(text_to_value(f));
    }
  }
}

void RecordForm::draw_text_of(const FormField& f, int16_t line) {
  const uint16_t row_y = static_cast<uint16_t>(frame_.y + 8 + 18 * line);
  draw_text_field(static_cast<uint16_t>(frame_.x + 88), row_y, f.text.get(), kYellow, kCyan, f.width);
}

void RecordForm::draw_lines() {
  const int16_t x = frame_.x;
  for (int16_t k = 0; k < lines_; ++k) {
    // first_shown_ is the scroll position, so with first_shown_ 3 the top line shows editable_[3].
    const FormField& f = fields_[editable_[first_shown_ + k]];
    const uint16_t row_y = static_cast<uint16_t>(frame_.y + 8 + 18 * k);
    // Wipes the whole line first; after a scroll it may still show a longer value or the unit of
    // another field.
    fill_rect(static_cast<uint16_t>(x + 8), row_y, static_cast<uint16_t>(frame_.width - 16), 18, kCyan);
    draw_text_field(static_cast<uint16_t>(x + 8), row_y, f.label, kBlack, kCyan, 8);
    draw_text_opaque(static_cast<uint16_t>(x + 72), row_y, ":", kBlack, kCyan);
    draw_text_of(f, k);
    // One empty cell after the value: for a width of 10 the value covers 88 to 168 and the unit
    // starts at 176.
    const uint16_t unit_x = static_cast<uint16_t>(x + 96 + 8 * f.width);
    if (f.type == FieldType::kMoney)
      draw_text_opaque(unit_x, row_y, "人民币", kYellow, kCyan);
    else if (f.field_class == FieldClass::kPercentage)
      draw_text_opaque(unit_x, row_y, "％", kYellow, kCyan);
  }
}

void RecordForm::start_field() {
  if (editable_count_ == 0) return;
  FormField& f = current_field();
  // Green marks the fields for which Ins opens a pick list; form_edit tests the same
  // is_code_class.
  const int16_t background = is_code_class(f.field_class) ? kGreen : kBlue;
  const uint16_t cx = static_cast<uint16_t>(frame_.x + 88);
  const uint16_t cy = static_cast<uint16_t>(frame_.y + 8 + 18 * current_line_);
  if (is_number_type(f.type))
    control_.reset(new (std::nothrow) NumberField(cx, cy, f.width, kLightRed, background));
  else if (f.type == FieldType::kDate)
    control_.reset(new (std::nothrow) DateField(cx, cy, kLightRed, background));
  else
    control_.reset(new (std::nothrow) TextField(cx, cy, f.width, kLightRed, background));
  if (!control_) {
    ok(kErrNoMemory);
    return;
  }
  control_->activate();
  control_->set_value(f.text.get());
}

void RecordForm::finish_field() {
  if (!control_) return;
  FormField& f = current_field();
  // The text must be copied before the reset, which destroys the control that gave it.
  copy_text(f.text.get(), f.width + 1u, control_->get_value());
  control_.reset();
  // Translated before it is drawn, so the line shows the full text and not the abbreviation.
  if (f.type == FieldType::kAlpha) translate_code(f);
  draw_text_of(f, current_line_);
}

void RecordForm::translate_code(FormField& f) {
  if (failed()) return;
  const TableHandle codetran = codetran_.table();
  const RecordHandle entry = codetran_.record();
  // The typed text is looked up as a whole in field 1 of the code table; when it is there, field 2
  // replaces it, limited to the field's width.
  ErrorCode code = put_alpha(entry, 1, f.text.get());
  if (code == 0) code = search_field(codetran, entry, 1, 0);
  if (code == kEngineNotFound) return;  // no abbreviation: the text stays
  char full[256] = {};
  if (!ok(code) || !ok(record_get(codetran, entry)) || !ok(get_alpha(entry, 2, sizeof full, full))) return;
  copy_text(f.text.get(), f.width + 1u, full);
}

void RecordForm::open_pick_list() {
  FormField& f = current_field();
  char chosen[256] = {};
  int16_t done = 0;
  {
    LookupField pick_list(10, table_name(f.pick_table), f.pick_columns(), f.label);
    done = pick_list.lookup_run();
    // The result text belongs to pick_list, which ends with this block, so it is copied while the
    // list still exists.
    if (done == 1) copy_text(chosen, sizeof chosen, pick_list.lookup_result_text());
  }
  // After Esc or an error in the list, the control keeps what the user had typed.
  if (done == 1 && control_) control_->set_value(chosen);
}

void RecordForm::check_code(FormField& f) {
  if (!open_aux(f.pick_table)) return;
  // A pick key of 0 means none was named, and the first field is used.
  const FieldHandle key_field = f.pick_key() ? f.pick_key() : 1;
  // The buffer is emptied first because it may be appended below as a whole record.
  ErrorCode code = recbuf_empty(aux_.record());
  if (code == 0) code = put_field_value(aux_.record(), key_field, f);
  if (code == 0) code = search_field(aux_.table(), aux_.record(), key_field, 0);
  if (code == kEngineNotFound) {
    bool add = false;
    {
      ScopedWindow box(kDialogX, kDialogY, kDialogW, kDialogH, kRed, kDialogStyle);
      box.open();
      window_text(box.get(), 34, 20, "在库中没找到这个        的值", kWhite);
      // The label fills the gap left in the line above: eight characters of 16 pixels from x 34
      // end at 162.
      window_text(box.get(), 162, 20, f.label, kWhite);
      if (f.field_class == FieldClass::kAddableCode) {
        window_text(box.get(), 50, 48, "是否添加到库里[Y/N] Y", kYellow);
        for (;;) {
          const KeyCode key = read_key_help(kHelpRecordForm);
          // Enter counts as yes, as the Y at the end of the prompt suggests.
          if (key == 'y' || key == 'Y' || key == kKeyEnter) {
            add = true;
            break;
          }
          if (key == 'n' || key == 'N' || key == kKeyEsc) break;
        }
      } else {
        // For the other code classes the user is only told to add the value in its own table; one
        // key goes on, and the text stays in the field.
        window_text(box.get(), 80, 48, "请加入他所在的库中!", kYellow);
        read_key_help(kHelpRecordForm);
      }
    }
    // The buffer holds only the key, so the code is added with nothing else.
    if (add) ok(record_append(aux_.table(), aux_.record()));
  } else {
    ok(code);
  }
  (void)aux_.close();
}

void RecordForm::derive_field(FormField& f) {
  const int key_position = f.derived_key_position();
  // The key position is a 1-based place in fields_, not a field number. Without a valid place or a
  // source field the derived field keeps its value.
  if (key_position < 1 || key_position > field_count_ || f.derived_from() == 0) return;
  const FormField& key = fields_[key_position - 1];
  if (key.pick_key() == 0) return;
  if (!open_aux(f.pick_table)) return;
  // The key goes in as text and is searched in the field that the key's own pick list uses, but in
  // the table named by the derived field.
  ErrorCode code = put_alpha(aux_.record(), key.pick_key(), key.text.get());
  if (code == 0) code = search_field(aux_.table(), aux_.record(), key.pick_key(), 0);
  if (code == 0) {
    if (ok(record_get(aux_.table(), aux_.record()))) ok(read_field_value(aux_.record(), f.derived_from(), f));
  } else if (code != kEngineNotFound) {  // a source that lacks the key changes nothing
    ok(code);
  }
  (void)aux_.close();
}

void RecordForm::end_editing() {
  // The first pass turns the edited texts into values and checks the codes. Derived fields wait
  // for the second pass, so that a code just added to a table can already be found there. Both
  // passes stop at the first failure.
  for (int i = 0; i < editable_count_ && !failed(); ++i) {
    FormField& f = fields_[editable_[i]];
    // An empty code is allowed and is not looked up.
    if (ok(text_to_value(f)) && is_code_class(f.field_class) && f.text[0] != '\0') check_code(f);
  }
  for (int i = 0; i < field_count_ && !failed(); ++i) {
    if (fields_[i].field_class == FieldClass::kDerived) derive_field(fields_[i]);
  }
}

bool RecordForm::short_refused() {
  if (!control_ || editable_count_ == 0 || current_field().type != FieldType::kShort) return false;
  // Compared as 32 bits: 40000 is still 40000 here, while stored in 16 bits it would become
  // -25536.
  const int32_t value = text_to_long(control_->get_value());
  // A short field holds -32767..32767 (the lowest short marks a blank field);
  // a number outside is refused here, not stored wrapped round.
  if (value >= -32767 && value <= 32767) return false;
  ScopedWindow box(kDialogX, kDialogY, kDialogW, kDialogH, kRed, kDialogStyle);
  box.open();
  window_text(box.get(), 22, 20, "数值必须在 -32767 到 32767 之间", kWhite);
  window_text(box.get(), 80, 48, "请另输入一个值!", kYellow);
  (void)read_key_help(kHelpRecordForm);
  return true;
}

// Returns true with *answer set when the form is to close. Enter returns false, leaves *answer
// untouched and means that editing goes on; other keys are ignored.
bool RecordForm::save_question(FormAnswer* answer) {
  ScopedWindow box(kDialogX, kDialogY, kDialogW, kDialogH, kRed, kDialogStyle);
  box.open();
  window_text(box.get(), 30, 30, "编辑内容是否存盘[y/n] ? ", kWhite);
  window_text(box.get(), 40, 54, "ENTER - 继续编辑   ESC - 退出", kWhite);
  for (;;) {
    const KeyCode key = read_key_help(kHelpRecordForm);
    if (key == 'y' || key == 'Y')
      *answer = FormAnswer::kSave;
    else if (key == 'n' || key == 'N')
      *answer = FormAnswer::kDoNotSave;
    else if (key == kKeyEsc)
      *answer = FormAnswer::kEsc;
    else if (key == kKeyEnter)
      return false;
    else
      continue;
    return true;
  }
}

FormAnswer RecordForm::form_edit() {
  if (failed()) return FormAnswer::kDoNotSave;
  current_line_ = 0;
  first_shown_ = 0;
  draw_lines();
  start_field();
  show_hint(kFormHint);
  for (;;) {
    // Checked before each key is read, so a failure inside start_field, finish_field or a pick
    // list of the last round ends the form here.
    if (failed()) {
      control_.reset();
      clear_hint();
      return FormAnswer::kDoNotSave;
    }
    const KeyCode key = read_key_help(kHelpRecordForm);
    // The field's place in editable_, counted over the whole form and not just the lines shown.
    const int16_t at = static_cast<int16_t>(first_shown_ + current_line_);
    const bool leaves_field = key == kKeyEnter || key == kKeyDown || key == kKeyUp || key == kKeyEsc;
    // Has to come before finish_field: the control is then still there, and the user can correct
    // the number in it.
    if (leaves_field && short_refused()) continue;
    if (key == kKeyEnter || key == kKeyDown) {
      // Also holds for a form without visible fields, where 0 >= -1, so finish_field and
      // start_field are not reached.
      if (at >= editable_count_ - 1) {
        beep();
        continue;
      }
      finish_field();
      if (current_line_ == lines_ - 1) {
        ++first_shown_;
        draw_lines();
      } else {
        ++current_line_;
      }
      start_field();
    } else if (key == kKeyUp) {
      if (at <= 0) {
        beep();
        continue;
      }
      finish_field();
      if (current_line_ == 0) {
        --first_shown_;
        draw_lines();
      } else {
        --current_line_;
      }
      start_field();
    } else if (key == kKeyIns) {
      if (editable_count_ == 0 || !is_code_class(current_field().field_class) || !control_) continue;
      clear_hint();
      // The control is put to rest but not destroyed while the list is open, so its text survives
      // if nothing is chosen.
      control_->deactivate();
      open_pick_list();
      if (control_) control_->activate();
      show_hint(kFormHint);
    } else if (key == kKeyEsc) {
      // The values are converted and checked before the question is asked, so this happens even if
      // the answer is not to save.
      finish_field();
      if (!failed()) end_editing();
      if (failed()) {
        clear_hint();
        return FormAnswer::kDoNotSave;
      }
      FormAnswer answer = FormAnswer::kDoNotSave;
      if (!save_question(&answer)) {
        // finish_field has destroyed the control, so a new one is made on the same line.
        start_field();
        continue;
      }
      clear_hint();
      return answer;
    } else if (control_) {
      control_->handle_key(key);
    }
  }
}

void RecordForm::compute_field(FormField& f) {
  const FieldOperation operation = f.operation();
  const int a = operation.left, b = operation.right;
  // Operands are 1-based places in fields_; one outside the form counts as 0.
  const double left = a >= 1 && a <= field_count_ ? numeric_value(fields_[a - 1]) : 0;
  const double right = b >= 1 && b <= field_count_ ? numeric_value(fields_[b - 1]) : 0;
  double result = 0;
  switch (operation.op) {
    case 1: result = left + right; break;
    case 2: result = left - right; break;
    case 3: result = left * right; break;
    // Nothing divided by 0 gives 0, so a zero quantity leaves no infinity behind.
    case 4: result = right == 0 ? 0 : left / right; break;
    default:
      show_error(kEngineDriveNotReady);  // the DOS program's answer to an unknown operator
      return;
  }
  char buf[40];
  format_number_fitting(result, f.width, buf, sizeof buf);
  // A computed field always has a value, so a blank mark left from loading must go.
  f.blank = false;
  switch (f.type) {
    case FieldType::kNumber:
    case FieldType::kMoney: f.number = result; break;
    case FieldType::kShort:
      f.short_value = clamp_short(result);
      // The text is written again from the clamped value so that both agree: 40000 is stored and
      // shown as 32767.
      std::snprintf(buf, sizeof buf, "%d", f.short_value);
      break;
    case FieldType::kDate: f.date = clamp_date(result); break;
    default: break;
  }
  // buf holds a plain number, which is no date text, so a date field gets its value only and keeps
  // its text.
  if (f.type != FieldType::kDate) copy_text(f.text.get(), f.width + 1u, buf);
}

// Makes the form usable again after a failure: the control and a half-used helper table go, and
// the failure is forgotten. Field values and the base table are left as they are.
void RecordForm::form_recover() {
  control_.reset();
  (void)aux_.close();
  failure_ = FirstFailure();
}

// Fills the record buffer only; appending or updating the record is left to the caller.
int16_t RecordForm::form_store() {
  if (failed()) return 1;
  for (int i = 0; i < field_count_; ++i) {
    FormField& f = fields_[i];
    // Computed in field order just before it is put, so a computed field that uses an earlier one
    // sees that one's new result.
    if (f.field_class == FieldClass::kComputed) compute_field(f);
    if (!ok(put_field_value(base_.record(), f.field_number, f))) return 1;
  }
  return 0;
}

void RecordForm::form_mark_changed(TableId table_id) {
  if (failed()) return;
  OpenTable change_flags;
  // A flag that cannot be set fails the form, so that the note it belongs to is not stored without it.
  if (!ok(change_flags.open(table_name(kChangeFlags)))) return;
  const TableHandle flags = change_flags.table();
  const RecordHandle flags_record = change_flags.record();
  ErrorCode code = record_first(flags);
  while (code == 0) {
    // Zeroed, with room for 40 flags and the terminator, so the text stays terminated when it is
    // lengthened below.
    char text[41] = {};
    if (!ok(record_get(flags, flags_record)) || !ok(get_alpha(flags_record, 2, sizeof text, text))) break;
    // The flag's place is the table's number. For table 5, "01" is first filled to "01000" and
    // then becomes "010001"; a longer text changes in that one place. A number outside 0 to 39
    // sets nothing.
    if (table_id >= 0 && table_id < 40) {
      // A short flag text is filled with "0" up to the table's place.
      for (size_t i = std::strlen(text); i < static_cast<size_t>(table_id); ++i) text[i] = '0';
      text[table_id] = '1';
    }
    if (!ok(put_alpha(flags_record, 2, text)) || !ok(record_update(flags, flags_record))) break;
    // The pass goes through the whole table, so the mark is set in each flag record and not just
    // in the first.
    code = record_next(flags);
  }
  // The end of the table, or a table without records, ends the pass normally.
  if (code != 0 && code != kEngineEndOfTable && code != kEngineEmptyTable) ok(code);
}
