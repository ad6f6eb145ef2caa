#include "forms/field_value.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "forms/text_to_long.h"
#include "forms/value_text.h"
#include "screen/fixed_text.h"

namespace {

// Digits at..at + n - 1 of a date text, never reading past its end.
int32_t date_group(const char* text, size_t at, size_t n) {
  char part[5] = {};
  const size_t length = std::strlen(text);
  if (at >= length) return 0;
  if (n > length - at) n = length - at;
  std::memcpy(part, text + at, n);
  return text_to_long(part);
}

ErrorCode read_number(RecordHandle from, FieldHandle field, FormField& into, char* text, size_t size) {
  // A blank number shows empty and, left so, is stored blank again.
  short blank = 0;
  ErrorCode code = field_is_blank(from, field, &blank);
  if (code) return code;
  if (into.type == FieldType::kShort) {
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

ErrorCode read_date(RecordHandle from, FieldHandle field, FormField& into, char* text, size_t size) {
  // A blank date has no day number: it shows empty and is stored blank again.
  short blank = 0;
  ErrorCode code = field_is_blank(from, field, &blank);
  if (code) return code;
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

ErrorCode date_from_text(FormField& f) {
  const char* text = f.text.get();
  // A date left empty is stored blank rather than refused.
  f.blank = text[0] == '\0';
  if (f.blank) {
    f.date = 0;
    return 0;
  }
  short year = static_cast<short>(date_group(text, 0, 4));
  if (year < 100) year = static_cast<short>(year + 1900);
  const short month = static_cast<short>(date_group(text, 5, 2));
  const short day = static_cast<short>(date_group(text, 8, 2));
  DateValue date = 0;
  ErrorCode code = date_encode(month, day, year, &date);
  // The date field counts every fourth year as a leap year; where the
  // calendar has no 29 February (1900, 2100) the day before is kept, as the
  // field itself corrects the days a month lacks.
  if (code == kEngineBadDate && month == 2 && day == 29 && std::strlen(text) >= 10) {
    code = date_encode(month, 28, year, &date);
    if (code == 0) f.text[9] = '8';
  }
  if (code) return code;
  f.date = date;
  return 0;
}

}  // namespace

void number_text(const FormField& f, char* out, size_t size) {
  if (f.blank) {
    copy_text(out, size, "");
  } else if (f.type == FieldType::kShort) {
    std::snprintf(out, size, "%d", f.short_value);
  } else {
    format_number_fitting(f.number, f.width, out, size);
  }
}

ErrorCode read_field_value(RecordHandle from, FieldHandle field, FormField& into) {
  char* text = into.text.get();
  const size_t size = into.width + 1u;
  into.blank = false;
  if (is_number_type(into.type)) return read_number(from, field, into, text, size);
  if (into.type == FieldType::kDate) return read_date(from, field, into, text, size);
  return get_alpha(from, field, static_cast<short>(size), text);
}

ErrorCode put_field_value(RecordHandle into, FieldHandle field, const FormField& f) {
  switch (f.type) {
    case FieldType::kNumber:
    case FieldType::kMoney: return f.blank ? put_blank(into, field) : put_double(into, field, f.number);
    case FieldType::kShort: return f.blank ? put_blank(into, field) : put_short(into, field, f.short_value);
    case FieldType::kDate: return f.blank ? put_blank(into, field) : put_date(into, field, f.date);
    default: return put_alpha(into, field, f.text.get());
  }
}

ErrorCode text_to_value(FormField& f) {
  if (f.type == FieldType::kDate) return date_from_text(f);
  if (!is_number_type(f.type)) return 0;
  // A number whose text is still the one it was shown with keeps its exact
  // value (and a blank one stays blank): only a changed text is read again.
  const char* text = f.text.get();
  char shown[40];
  number_text(f, shown, f.width + 1u);
  if (std::strcmp(shown, text) == 0) return 0;
  f.blank = false;
  if (f.type == FieldType::kShort)
    f.short_value = static_cast<int16_t>(text_to_long(text) & 0xFFFF);
  else
    f.number = std::strtod(text, nullptr);
  return 0;
}

double numeric_value(const FormField& f) {
  switch (f.type) {
    case FieldType::kNumber:
    case FieldType::kMoney: return f.number;
    case FieldType::kShort: return f.short_value;
    case FieldType::kDate: return f.date;
    default: return std::strtod(f.text ? f.text.get() : "", nullptr);
  }
}
