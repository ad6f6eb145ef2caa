#include "forms/record_form.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "forms/date_field.h"
#include "forms/lookup_field.h"
#include "forms/number_field.h"
#include "forms/text_field.h"
#include "forms/text_to_long.h"
#include "forms/value_text.h"
#include "platform/dos/dos.h"
#include "screen/draw.h"
#include "screen/fixed_text.h"
#include "screen/key_source.h"
#include "screen/prompts.h"
#include "screen/window.h"
#include "tables/table_schema.h"

namespace {

constexpr int16_t kFormHelpTopic = 18;
constexpr uint8_t kDialogStyle = 0x83;  // shadow, ridge
constexpr int16_t kDialogX = 150, kDialogY = 200, kDialogW = 300, kDialogH = 100;

const char kFormHint[] =
    "请输入相应的内容，↑、↓键上下移动，若该项为绿底色显示，则可按Ins 键对需要录入的内容进行选择，也可以直接输入内容，"
    "Esc 键结束。";

void clear_hint() {
  char blanks[225];
  std::memset(blanks, ' ', 224);
  blanks[224] = '\0';
  show_hint(blanks);
}

bool is_code_class(char c) { return c == 'Z' || c == 'G'; }
bool is_hidden_class(char c) { return c == 'X' || c == 'M' || c == 'A'; }

uint8_t display_width(const char* type) {
  switch (type[0]) {
    case 'N':
    case '$':
    case 'D':
      return 10;
    case 'S':
      return 6;
    default: {
      int32_t w = type_width(type);
      return static_cast<uint8_t>(w < 0 ? 0 : (w > 255 ? 255 : w));
    }
  }
}

int16_t clamp_short(double v) {
  if (!(v == v)) return 0;  // NaN
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<int16_t>(v);
}

DateValue clamp_date(double v) {
  if (!(v == v)) return 0;
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483648.0) return INT32_MIN;
  return static_cast<DateValue>(v);
}

// The value of a field as a number, for the computed fields.
double numeric_value(const FormField& f) {
  switch (f.type) {
    case 'N':
    case '$':
      return f.number;
    case 'S':
      return f.short_value;
    case 'D':
      return f.date;
    default:
      return std::strtod(f.text ? f.text.get() : "", nullptr);
  }
}

// Digits at..at + n - 1 of a date text, never reading past its end.
int32_t date_group(const char* text, size_t at, size_t n) {
  char part[5] = {};
  const size_t length = std::strlen(text);
  if (at >= length) return 0;
  if (n > length - at) n = length - at;
  std::memcpy(part, text + at, n);
  return text_to_long(part);
}

// The text of a number field as the form shows it: empty when blank, else the
// shortest form that fits the field's width.
void number_text(const FormField& f, char* out, size_t size) {
  if (f.blank) {
    copy_text(out, size, "");
  } else if (f.type == 'S') {
    std::snprintf(out, size, "%d", f.short_value);
  } else {
    format_number_fitting(f.number, f.width, out, size);
  }
}

}  // namespace

void convert_spec(const char* letters, uint8_t out[7]) {
  std::memset(out, 0, 7);
  for (int i = 0; i < 6 && letters[i]; ++i) {
    const char c = letters[i];
    if (c >= 'A' && c <= 'Z') out[i] = static_cast<uint8_t>(c - 'A' + 1);
    else if (c >= 'a' && c <= 'z') out[i] = static_cast<uint8_t>(c - 'a' + 1);
    else break;  // "0" (or anything else) ends the list
  }
}

RecordForm::RecordForm() = default;

// The control goes before the tables, the tables in the reverse order of opening.
RecordForm::~RecordForm() {
  destroy_control();
  close_aux();
  (void)codetran_.close();
  (void)base_.close();
}

ErrorCode RecordForm::form_check(ErrorCode code) {
  if (code == 0) return 0;
  show_error(code);
  failed = 1;
  return code;
}

bool RecordForm::open_aux(TableId id) { return form_check(aux_.open(table_name(id))) == 0; }

void RecordForm::close_aux() { (void)aux_.close(); }

void RecordForm::form_release_table() { (void)base_.close(); }

int16_t RecordForm::form_reopen_table() { return form_check(base_.open(table_name(table_id_))) ? 1 : 0; }

int16_t RecordForm::form_open(TableId table_id, bool keep_background) {
  if (failed) return 1;
  opened = 1;
  table_id_ = table_id;
  if (form_check(base_.open(table_name(table_id)))) return 1;
  if (form_check(codetran_.open(table_name(kCodeTran)))) return 1;
  const TableHandle table = base_.table();

  short count = 0;
  if (form_check(table_field_count(table, &count))) return 1;
  field_count = 0;
  for (short n = 1; n <= count && field_count < kFormMaxFields; ++n) {
    FormField& f = fields[field_count];
    if (form_check(field_name(table, n, 25, f.name))) return 1;
    if (std::strncmp(f.name, "Explain", 7) == 0) continue;
    char type[5] = {};
    if (form_check(field_type(table, n, 5, type))) return 1;
    f.type = type[0];
    f.width = display_width(type);
    f.column_width = f.width < 8 ? 8 : f.width;
    f.field_number = static_cast<uint8_t>(n);
    f.text.reset(new (std::nothrow) char[f.width + 1u]());
    if (!f.text) {
      form_check(kErrNoMemory);
      return 1;
    }
    ++field_count;
  }

  if (!open_aux(kEngch)) return 1;
  editable_count = 0;
  for (int i = 0; i < field_count && !failed; ++i) {
    FormField& f = fields[i];
    char cls[2] = {};
    char spec[7] = {};
    short pick = 0;
    const TableHandle engch = aux_.table();
    const RecordHandle entry = aux_.record();
    if (form_check(put_alpha(entry, 1, f.name))) break;
    if (form_check(search_field(engch, entry, 1, 0))) break;
    if (form_check(record_get(engch, entry))) break;
    if (form_check(get_alpha(entry, 2, 2, cls))) break;
    if (form_check(get_short(entry, 3, &pick))) break;
    if (form_check(get_alpha(entry, 4, 7, spec))) break;
    if (form_check(get_alpha(entry, 5, 9, f.label))) break;
    f.field_class = cls[0];
    f.pick_table = pick;
    convert_spec(spec, f.spec);
    if (f.field_class == 'Z') {
      std::memset(f.spec, 0, sizeof f.spec);
      f.spec[0] = 1;
    }
    if (!is_hidden_class(f.field_class)) editable[editable_count++] = static_cast<int16_t>(i);
  }
  close_aux();
  if (failed) return 1;
  lines = editable_count < max_lines ? editable_count : max_lines;
  if (lines < 0) lines = 0;
  if (!keep_background) draw_frame(kFrameSunken, x + 4, y + 4, width - 8, height - 8, 3);
  return 0;
}

int16_t RecordForm::form_goto(int32_t position) {
  if (failed) return 1;
  return form_check(record_goto(base_.table(), position + 1)) ? 1 : 0;
}

short RecordForm::read_value(RecordHandle from, FieldHandle field, FormField& into) {
  char* text = into.text.get();
  const size_t size = into.width + 1u;
  short code = 0;
  into.blank = false;
  switch (into.type) {
    case 'N':
    case '$':
    case 'S': {
      // A blank number shows empty and, left so, is stored blank again.
      short blank = 0;
      if ((code = field_is_blank(from, field, &blank))) return code;
      if (into.type == 'S') {
        short v = 0;
        if ((code = get_short(from, field, &v))) return code;
        into.short_value = v;
      } else {
        double v = 0;
        if ((code = get_double(from, field, &v))) return code;
        into.number = v;
      }
      into.blank = blank != 0;
      number_text(into, text, size);
      return 0;
    }
    case 'D': {
      // A blank date has no day number: it shows empty and is stored blank again.
      short blank = 0;
      if ((code = field_is_blank(from, field, &blank))) return code;
      if (blank) {
        into.date = 0;
        into.blank = true;
        text[0] = '\0';
        return 0;
      }
      DateValue date = 0;
      short month = 0, day = 0, year = 0;
      if ((code = get_date(from, field, &date))) return code;
      if ((code = date_decode(date, &month, &day, &year))) return code;
      into.date = date;
      char buf[24];
      format_date_form(year, month, day, buf, sizeof buf);
      copy_text(text, size, buf);
      return 0;
    }
    default:
      return get_alpha(from, field, static_cast<short>(size), text);
  }
}

short RecordForm::put_value(RecordHandle into, FieldHandle field, const FormField& f) {
  switch (f.type) {
    case 'N':
    case '$':
      return f.blank ? put_blank(into, field) : put_double(into, field, f.number);
    case 'S':
      return f.blank ? put_blank(into, field) : put_short(into, field, f.short_value);
    case 'D':
      return f.blank ? put_blank(into, field) : put_date(into, field, f.date);
    default:
      return put_alpha(into, field, f.text.get());
  }
}

int16_t RecordForm::form_load() {
  if (failed) return 1;
  if (form_check(record_get(base_.table(), base_.record()))) return 1;
  for (int i = 0; i < field_count; ++i) {
    if (form_check(read_value(base_.record(), fields[i].field_number, fields[i]))) return 1;
  }
  return 0;
}

void RecordForm::form_clear(bool dates_today) {
  if (failed) return;
  char today[24] = {};
  if (dates_today) {
    const DosDate d = dos_today();
    format_date_form(static_cast<int16_t>(d.year), static_cast<int16_t>(d.month), static_cast<int16_t>(d.day), today,
                     sizeof today);
  }
  for (int i = 0; i < field_count; ++i) {
    FormField& f = fields[i];
    f.text[0] = '\0';
    f.number = 0;
    f.date = 0;
    f.short_value = 0;
    f.blank = f.type == 'D';
    if (dates_today && f.type == 'D') {
      copy_text(f.text.get(), f.width + 1u, today);
      text_to_value(f);
    }
  }
}

void RecordForm::draw_text_of(const FormField& f, int16_t line) {
  const uint16_t row_y = static_cast<uint16_t>(y + 8 + 18 * line);
  draw_text_field(static_cast<uint16_t>(x + 88), row_y, f.text.get(), 14, 3, f.width);
}

void RecordForm::draw_lines() {
  for (int16_t k = 0; k < lines; ++k) {
    const FormField& f = fields[editable[first_shown + k]];
    const uint16_t row_y = static_cast<uint16_t>(y + 8 + 18 * k);
    fill_rect(static_cast<uint16_t>(x + 8), row_y, static_cast<uint16_t>(width - 16), 18, 3);
    draw_text_field(static_cast<uint16_t>(x + 8), row_y, f.label, 0, 3, 8);
    draw_text_opaque(static_cast<uint16_t>(x + 72), row_y, ":", 0, 3);
    draw_text_of(f, k);
    const uint16_t unit_x = static_cast<uint16_t>(x + 96 + 8 * f.width);
    if (f.type == '$') draw_text_opaque(unit_x, row_y, "人民币", 14, 3);
    else if (f.field_class == 'P') draw_text_opaque(unit_x, row_y, "％", 14, 3);
  }
}

void RecordForm::start_field() {
  if (editable_count == 0) return;
  FormField& f = current_field();
  const int16_t background = is_code_class(f.field_class) ? 2 : 1;
  const uint16_t cx = static_cast<uint16_t>(x + 88);
  const uint16_t cy = static_cast<uint16_t>(y + 8 + 18 * current_line);
  switch (f.type) {
    case 'N':
    case '$':
    case 'S':
      control_.reset(new (std::nothrow) NumberField(cx, cy, f.width, 12, background));
      break;
    case 'D':
      control_.reset(new (std::nothrow) DateField(cx, cy, 12, background));
      break;
    default:
      control_.reset(new (std::nothrow) TextField(cx, cy, f.width, 12, background));
      break;
  }
  if (!control_) {
    form_check(kErrNoMemory);
    return;
  }
  control_->activate();
  control_->set_value(f.text.get());
}

void RecordForm::destroy_control() { control_.reset(); }

void RecordForm::finish_field() {
  if (!control_) return;
  FormField& f = current_field();
  copy_text(f.text.get(), f.width + 1u, control_->get_value());
  destroy_control();
  if (f.type == 'A') translate_code(f);
  draw_text_of(f, current_line);
}

void RecordForm::translate_code(FormField& f) {
  if (failed) return;
  const TableHandle codetran = codetran_.table();
  const RecordHandle entry = codetran_.record();
  short code = put_alpha(entry, 1, f.text.get());
  if (code == 0) code = search_field(codetran, entry, 1, 0);
  if (code == kErrEngineNotFound) return;  // no abbreviation: the text stays
  if (form_check(code)) return;
  char full[256] = {};
  if (form_check(record_get(codetran, entry))) return;
  if (form_check(get_alpha(entry, 2, sizeof full, full))) return;
  copy_text(f.text.get(), f.width + 1u, full);
}

void RecordForm::open_pick_list() {
  FormField& f = current_field();
  char chosen[256] = {};
  int16_t done = 0;
  {
    LookupField pick_list(10, table_name(f.pick_table), reinterpret_cast<const char*>(f.spec), f.label);
    done = pick_list.lookup_run();
    if (done == 1) copy_text(chosen, sizeof chosen, pick_list.lookup_result_text());
  }
  if (done == 1 && control_) control_->set_value(chosen);
}

void RecordForm::text_to_value(FormField& f) {
  const char* text = f.text.get();
  switch (f.type) {
    case 'N':
    case '$':
    case 'S': {
      // A number whose text is still the one it was shown with keeps its exact
      // value (and a blank one stays blank): only a changed text is read again.
      char shown[40];
      number_text(f, shown, f.width + 1u);
      if (std::strcmp(shown, text) == 0) break;
      f.blank = false;
      if (f.type == 'S') f.short_value = static_cast<int16_t>(text_to_long(text) & 0xFFFF);
      else f.number = std::strtod(text, nullptr);
      break;
    }
    case 'D': {
      // A date left empty is stored blank rather than refused.
      f.blank = text[0] == '\0';
      if (f.blank) {
        f.date = 0;
        break;
      }
      short year = static_cast<short>(date_group(text, 0, 4));
      if (year < 100) year = static_cast<short>(year + 1900);
      const short month = static_cast<short>(date_group(text, 5, 2));
      const short day = static_cast<short>(date_group(text, 8, 2));
      DateValue date = 0;
      short code = date_encode(month, day, year, &date);
      // The date field counts every fourth year as a leap year; where the
      // calendar has no 29 February (1900, 2100) the day before is kept, as the
      // field itself corrects the days a month lacks.
      if (code == 73 && month == 2 && day == 29 && std::strlen(text) >= 10) {
        code = date_encode(month, 28, year, &date);
        if (code == 0) f.text[9] = '8';
      }
      if (form_check(code)) return;
      f.date = date;
      break;
    }
    default:
      break;
  }
}

void RecordForm::check_code(FormField& f) {
  if (!open_aux(f.pick_table)) return;
  const FieldHandle key_field = f.field_class == 'Z' ? 1 : (f.spec[0] ? f.spec[0] : 1);
  short code = recbuf_empty(aux_.record());
  if (code == 0) code = put_value(aux_.record(), key_field, f);
  if (code == 0) code = search_field(aux_.table(), aux_.record(), key_field, 0);
  if (code == kErrEngineNotFound) {
    bool add = false;
    {
      ScopedWindow box(kDialogX, kDialogY, kDialogW, kDialogH, 4, kDialogStyle);
      box.open();
      window_text(box.get(), 34, 20, "在库中没找到这个        的值", 15);
      window_text(box.get(), 162, 20, f.label, 15);
      if (f.field_class == 'Z') {
        window_text(box.get(), 50, 48, "是否添加到库里[Y/N] Y", 14);
        for (;;) {
          const KeyCode key = read_key_help(kFormHelpTopic);
          if (key == 'y' || key == 'Y' || key == kKeyEnter) {
            add = true;
            break;
          }
          if (key == 'n' || key == 'N' || key == kKeyEsc) break;
        }
      } else {
        window_text(box.get(), 80, 48, "请加入他所在的库中!", 14);
        read_key_help(kFormHelpTopic);
      }
    }
    // The buffer holds only the key, so the code is added with nothing else.
    if (add) form_check(record_append(aux_.table(), aux_.record()));
  } else {
    form_check(code);
  }
  close_aux();
}

void RecordForm::derive_field(FormField& f) {
  const int key_position = f.spec[1];
  if (key_position < 1 || key_position > field_count || f.spec[0] == 0) return;
  const FormField& key = fields[key_position - 1];
  if (key.spec[0] == 0) return;
  if (!open_aux(f.pick_table)) return;
  short code = put_alpha(aux_.record(), key.spec[0], key.text.get());
  if (code == 0) code = search_field(aux_.table(), aux_.record(), key.spec[0], 0);
  if (code == 0) {
    if (!form_check(record_get(aux_.table(), aux_.record()))) form_check(read_value(aux_.record(), f.spec[0], f));
  } else if (code != kErrEngineNotFound) {  // a source that lacks the key changes nothing
    form_check(code);
  }
  close_aux();
}

void RecordForm::end_editing() {
  for (int i = 0; i < editable_count && !failed; ++i) {
    FormField& f = fields[editable[i]];
    text_to_value(f);
    if (!failed && is_code_class(f.field_class) && f.text[0] != '\0') check_code(f);
  }
  for (int i = 0; i < field_count && !failed; ++i) {
    if (fields[i].field_class == 'X') derive_field(fields[i]);
  }
}

bool RecordForm::short_refused() {
  if (!control_ || editable_count == 0 || current_field().type != 'S') return false;
  const char* text = control_->get_value();
  const int32_t value = text_to_long(text);
  // A short field holds -32767..32767 (the lowest short marks a blank field);
  // a number outside is refused here, not stored wrapped round.
  if (value >= -32767 && value <= 32767) return false;
  ScopedWindow box(kDialogX, kDialogY, kDialogW, kDialogH, 4, kDialogStyle);
  box.open();
  window_text(box.get(), 22, 20, "数值必须在 -32767 到 32767 之间", 15);
  window_text(box.get(), 80, 48, "请另输入一个值!", 14);
  (void)read_key_help(kFormHelpTopic);
  return true;
}

int16_t RecordForm::save_question() {
  ScopedWindow box(kDialogX, kDialogY, kDialogW, kDialogH, 4, kDialogStyle);
  box.open();
  window_text(box.get(), 30, 30, "编辑内容是否存盘[y/n] ? ", 15);
  window_text(box.get(), 40, 54, "ENTER - 继续编辑   ESC - 退出", 15);
  for (;;) {
    const KeyCode key = read_key_help(kFormHelpTopic);
    if (key == 'y' || key == 'Y') return 1;
    if (key == 'n' || key == 'N') return 0;
    if (key == kKeyEsc) return 2;
    if (key == kKeyEnter) return 3;
  }
}

int16_t RecordForm::form_edit() {
  if (failed) return 0;
  current_line = 0;
  first_shown = 0;
  draw_lines();
  start_field();
  show_hint(kFormHint);
  for (;;) {
    if (failed) {
      destroy_control();
      clear_hint();
      return 0;
    }
    const KeyCode key = read_key_help(kFormHelpTopic);
    const int16_t at = static_cast<int16_t>(first_shown + current_line);
    const bool leaves_field = key == kKeyEnter || key == kKeyDown || key == kKeyUp || key == kKeyEsc;
    if (leaves_field && short_refused()) continue;
    if (key == kKeyEnter || key == kKeyDown) {
      if (at >= editable_count - 1) {
        beep();
        continue;
      }
      finish_field();
      if (current_line == lines - 1) {
        ++first_shown;
        draw_lines();
      } else {
        ++current_line;
      }
      start_field();
    } else if (key == kKeyUp) {
      if (at <= 0) {
        beep();
        continue;
      }
      finish_field();
      if (current_line == 0) {
        --first_shown;
        draw_lines();
      } else {
        --current_line;
      }
      start_field();
    } else if (key == kKeyIns) {
      if (editable_count == 0 || !is_code_class(current_field().field_class) || !control_) continue;
      clear_hint();
      control_->deactivate();
      open_pick_list();
      if (control_) control_->activate();
      show_hint(kFormHint);
    } else if (key == kKeyEsc) {
      finish_field();
      if (!failed) end_editing();
      if (failed) {
        clear_hint();
        return 0;
      }
      const int16_t answer = save_question();
      if (answer == 3) {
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

int16_t RecordForm::form_store() {
  if (failed) return 1;
  for (int i = 0; i < field_count; ++i) {
    FormField& f = fields[i];
    if (f.field_class == 'A') {
      const int a = f.spec[0], b = f.spec[1];
      const double left = a >= 1 && a <= field_count ? numeric_value(fields[a - 1]) : 0;
      const double right = b >= 1 && b <= field_count ? numeric_value(fields[b - 1]) : 0;
      bool computed = true;
      double result = 0;
      switch (f.spec[2]) {
        case 1: result = left + right; break;
        case 2: result = left - right; break;
        case 3: result = left * right; break;
        // Nothing divided by 0 gives 0, so a zero quantity leaves no infinity behind.
        case 4: result = right == 0 ? 0 : left / right; break;
        default:
          show_error(1);
          computed = false;
          break;
      }
      if (computed) {
        char buf[40];
        format_number_fitting(result, f.width, buf, sizeof buf);
        f.blank = false;
        switch (f.type) {
          case 'N': case '$': f.number = result; break;
          case 'S': f.short_value = clamp_short(result); std::snprintf(buf, sizeof buf, "%d", f.short_value); break;
          case 'D': f.date = clamp_date(result); break;
          default: break;
        }
        if (f.type != 'D') copy_text(f.text.get(), f.width + 1u, buf);
      }
    }
    if (form_check(put_value(base_.record(), f.field_number, f))) return 1;
  }
  return 0;
}

void RecordForm::form_mark_changed(TableId table_id) {
  if (failed) return;
  OpenTable change_flags;
  // A flag that cannot be set fails the form, so that the note it belongs to is not stored without it.
  if (form_check(change_flags.open(table_name(kChangeFlags)))) return;
  const TableHandle flags = change_flags.table();
  const RecordHandle flags_record = change_flags.record();
  short code = record_first(flags);
  while (code == 0) {
    char text[41] = {};
    if (form_check(record_get(flags, flags_record))) break;
    if (form_check(get_alpha(flags_record, 2, sizeof text, text))) break;
    if (table_id >= 0 && table_id < 40) {
      // A short flag text is filled with "0" up to the table's place.
      for (size_t i = std::strlen(text); i < static_cast<size_t>(table_id); ++i) text[i] = '0';
      text[table_id] = '1';
    }
    if (form_check(put_alpha(flags_record, 2, text))) break;
    if (form_check(record_update(flags, flags_record))) break;
    code = record_next(flags);
  }
  // The end of the table, or a table without records, ends the pass normally.
  if (code != 0 && code != kErrEndOfTable && code != 105) form_check(code);
}
