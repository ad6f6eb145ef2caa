/*
 * Converts table fields to and from UTF-8 text. On the way in, parse_cell checks the text against
 * the field type and fills a CellValue, which put_cell then stores in a record through the engine;
 * get_cell goes the other way, straight from record to text. Blank values pass through both ways
 * as empty text. Numbers and dates are written in forms that parse_cell reads back to the same
 * value.
 */
#include "tools/table/cell_value.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/dos/encoding.h"

namespace {

// Checks only the shape; whether the month and day exist is left to the date encoding. Short parts
// pass, so 2024-1-5 is read like 2024-01-05.
bool parse_date(const std::string& s, short* year, short* month, short* day) {
  int y = 0, m = 0, d = 0, used = 0;
  char sep1 = 0, sep2 = 0;
  if (std::sscanf(s.c_str(), "%4d%c%2d%c%2d%n", &y, &sep1, &m, &sep2, &d, &used) != 5) return false;
  // sscanf is content once five items match, so the count from %n is what turns away trailing
  // text: 2024-01-15x uses 10 of 11 characters.
  if (used != static_cast<int>(s.size())) return false;
  if (sep1 != sep2 || (sep1 != '-' && sep1 != '.')) return false;
  *year = static_cast<short>(y);
  *month = static_cast<short>(m);
  *day = static_cast<short>(d);
  return true;
}

// The engine counts a year below 100 from 1900; a year written as 0050 is
// year 50. The calendar repeats every 400 years (146097 days), so such a year
// is encoded 400 years later and moved back.
short encode_date_as_written(short month, short day, short year, DateValue* out) {
  if (year < 1 || year >= 100) return date_encode(month, day, year, out);
  short code = date_encode(month, day, static_cast<short>(year + 400), out);
  // Year 50 is encoded as 450, then moved back by one full cycle. After a failure the value is
  // left alone.
  if (code == 0) *out -= 146097;
  return code;
}

std::string format_number(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  // Fifteen digits keep 0.1 short, but the sum of 0.1 and 0.2 would print as 0.3 and read back as
  // another number; 17 digits restore any double exactly.
  if (std::strtod(buf, nullptr) != v) std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

}  // namespace

// An empty cell succeeds at once and stays blank. On failure the value may be partly filled with
// blank already false, so callers must go by the result.
bool parse_cell(const char* type, const std::string& utf8, CellValue* out, std::string* why) {
  *out = CellValue{};
  char kind = type[0];
  // Storing $ as N leaves put_cell a single case for numbers.
  out->type = kind == '$' ? 'N' : kind;
  if (utf8.empty()) return true;
  out->blank = false;
  // The C functions below stop at a NUL, so text after it would be lost unnoticed.
  if (utf8.find('\0') != std::string::npos) {
    *why = "the cell holds a NUL byte";
    return false;
  }
  switch (kind) {
    case 'A': {
      long width = std::strtol(type + 1, nullptr, 10);
      if (!utf8_to_gb2312(utf8, &out->text)) {
        *why = "text has characters that GB2312 lacks";
        return false;
      }
      // The width counts GB2312 bytes, not characters: A20 holds ten Chinese characters.
      if (static_cast<long>(out->text.size()) > width) {
        *why = "text of " + std::to_string(out->text.size()) + " bytes is longer than " + type;
        return false;
      }
      return true;
    }
    case 'N':
    case '$': {
      // Decimal notation only: strtod would also take hexadecimal, "inf" and "nan".
      if (utf8.find_first_not_of("0123456789+-.eE") != std::string::npos) {
        *why = "'" + utf8 + "' is not a number";
        return false;
      }
      char* end = nullptr;
      // strtod sets errno on a range error but never clears it, so an old value would reject a
      // good number.
      errno = 0;
      out->number = std::strtod(utf8.c_str(), &end);
      // The end check catches what the character filter lets through, such as 1-2, where reading
      // stops at the minus.
      if (end == utf8.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(out->number)) {
        *why = "'" + utf8 + "' is not a number";
        return false;
      }
      return true;
    }
    case 'S': {
      char* end = nullptr;
      errno = 0;
      long v = std::strtol(utf8.c_str(), &end, 10);
      // The range is symmetric: -32768 fits a short but is refused.
      if (end == utf8.c_str() || *end != '\0' || errno == ERANGE || v < -32767 || v > 32767) {
        *why = "'" + utf8 + "' is not a short integer";
        return false;
      }
      out->integer = static_cast<short>(v);
      return true;
    }
    case 'D': {
      short y = 0, m = 0, d = 0;
      if (!parse_date(utf8, &y, &m, &d) || encode_date_as_written(m, d, y, &out->date) != 0) {
        *why = "'" + utf8 + "' is not a date (YYYY-MM-DD)";
        return false;
      }
      return true;
    }
    default: *why = std::string("unknown field type ") + type; return false;
  }
}

short put_cell(RecordHandle record, FieldHandle field, const CellValue& value) {
  // Comes first because a blank value still has a type and zero contents, which would otherwise be
  // stored as real data.
  if (value.blank) return put_blank(record, field);
  switch (value.type) {
    case 'A': return put_alpha(record, field, value.text.c_str());
    case 'N': return put_double(record, field, value.number);
    case 'S': return put_short(record, field, value.integer);
    default: return put_date(record, field, value.date);
  }
}

// The text is cleared first, so a blank field and a failed read both leave it empty; only the
// returned code tells them apart.
short get_cell(RecordHandle record, FieldHandle field, const char* type, std::string* utf8) {
  utf8->clear();
  short blank = 0;
  short rc = field_is_blank(record, field, &blank);
  if (rc != 0) return rc;
  if (blank) return 0;
  switch (type[0]) {
    case 'A': {
      char buf[256];
      rc = get_alpha(record, field, sizeof buf, buf);
      if (rc == 0) gb2312_to_utf8(buf, utf8);
      return rc;
    }
    case 'N':
    case '$': {
      double v = 0;
      rc = get_double(record, field, &v);
      if (rc == 0) *utf8 = format_number(v);
      return rc;
    }
    case 'S': {
      short v = 0;
      rc = get_short(record, field, &v);
      if (rc == 0) *utf8 = std::to_string(v);
      return rc;
    }
    case 'D': {
      DateValue v = 0;
      short m = 0, d = 0, y = 0;
      rc = get_date(record, field, &v);
      if (rc == 0) rc = date_decode(v, &m, &d, &y);
      if (rc == 0) {
        char buf[32];
        // Padding the year to four digits lets year 50 come out as 0050, which parse_cell reads as
        // year 50 again.
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
        *utf8 = buf;
      }
      return rc;
    }
    default: return 31;  // argument out of range
  }
}
