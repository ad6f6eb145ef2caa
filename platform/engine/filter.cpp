// The filter of table_select_into: as SQL for SQLite (with two functions of
// ours where SQL's own comparisons mean something else), and tested record
// by record for the tables that cannot take the SQL. Both give the same
// answer for every record.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/engine/engine_codes.h"
#include "platform/engine/select_into.h"

bool engine_same_to_ten_digits(double a, double b) {
  // Equal values agree, and values further apart than two units of the
  // tenth digit cannot: only the few in between are written out.
  if (a == b) return true;
  const double larger = std::fabs(a) > std::fabs(b) ? std::fabs(a) : std::fabs(b);
  if (std::fabs(a - b) > 2e-9 * larger) return false;
  char sa[40], sb[40];
  std::snprintf(sa, sizeof sa, "%.9e", a == 0 ? 0.0 : a);
  std::snprintf(sb, sizeof sb, "%.9e", b == 0 ? 0.0 : b);
  return std::strcmp(sa, sb) == 0;
}

namespace {

// The doubles in their order as integers: a step of one is the next double.
int64_t ordinal_of(double v) {
  int64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return bits < 0 ? std::numeric_limits<int64_t>::min() - bits : bits;
}

double double_of(int64_t ordinal) {
  const int64_t bits = ordinal < 0 ? std::numeric_limits<int64_t>::min() - ordinal : ordinal;
  double v = 0;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The last ordinal from inside (same) towards outside (not same), both given.
int64_t edge_between(double v, int64_t inside, int64_t outside) {
  while (inside != outside && (inside < outside ? outside - inside : inside - outside) > 1) {
    const int64_t middle = inside + (outside - inside) / 2;
    if (engine_same_to_ten_digits(double_of(middle), v))
      inside = middle;
    else
      outside = middle;
  }
  return inside;
}

}  // namespace

bool engine_ten_digit_bounds(double v, double* lo, double* hi) {
  if (!std::isfinite(v)) return false;
  if (v == 0) {
    *lo = *hi = 0;  // nothing else is written as zero
    return true;
  }
  // Values this far away cannot agree to ten digits (see above).
  const double reach = std::fabs(v) * 4e-9;
  const double below = v - reach, above = v + reach;
  const int64_t at = ordinal_of(v);
  // At least the next double on each side (a tiny value's reach is less than one step).
  const int64_t low_out = std::min(std::isfinite(below) ? ordinal_of(below) : ordinal_of(-HUGE_VAL), at - 1);
  const int64_t high_out = std::max(std::isfinite(above) ? ordinal_of(above) : ordinal_of(HUGE_VAL), at + 1);
  *lo = double_of(edge_between(v, at, low_out));
  *hi = double_of(edge_between(v, at, high_out));
  return true;
}

namespace {

// Whether the bytes at i of value (length n) are one double-byte character.
bool double_byte_at(const char* value, size_t n, size_t i) {
  return i + 1 < n && (static_cast<unsigned char>(value[i]) & 0x80) &&
         (static_cast<unsigned char>(value[i + 1]) & 0x80);
}

}  // namespace

bool engine_text_contains(const char* value, size_t vlen, const char* part, size_t plen) {
  if (plen == 0) return true;
  if (plen > vlen) return false;
  // k walks the character starts; a match must also end where a character does.
  for (size_t k = 0; k + plen <= vlen; k += double_byte_at(value, vlen, k) ? 2 : 1) {
    if (value[k] != part[0] || std::memcmp(value + k, part, plen) != 0) continue;
    size_t end = k;
    while (end < k + plen) end += double_byte_at(value, vlen, end) ? 2 : 1;
    if (end == k + plen) return true;
  }
  return false;
}

bool engine_number_part_holds(char test, double r, double v) {
  const bool equal = engine_same_to_ten_digits(r, v);
  switch (test) {
    case '=': return equal;
    case '#': return !equal;
    case '>': return !equal && r > v;
    case '/': return equal || r > v;
    case '<': return !equal && r < v;
    case '\\': return equal || r < v;
    default: return true;
  }
}

namespace {

template <class Holds>
bool parts_hold(const EngineFilter& f, Holds holds) {
  bool result = true;
  for (short i = 0; i < f.part_count; ++i) {
    const bool r = holds(f.parts[i]);
    if (i == 0)
      result = r;
    else if (f.parts[i - 1].connector == '&')
      result = result && r;
    else
      result = result || r;
  }
  return result;
}

}  // namespace

short record_passes_filters(RecordHandle buffer, const Schema& schema, short filter_count, const EngineFilter* filters,
                            bool* passes) {
  *passes = true;
  for (short n = 0; n < filter_count && *passes; ++n) {
    const EngineFilter& f = filters[n];
    const char kind = schema.fields[static_cast<size_t>(f.field) - 1].kind;
    if (kind == 'A') {
      char text[256];
      const short size = static_cast<short>(std::clamp<int>(f.text_size, 1, sizeof text));
      if (short code = get_alpha(buffer, f.field, size, text)) return code;
      const size_t len = std::strlen(text);
      *passes = parts_hold(f, [&](const EngineFilterPart& p) {
        const char* t = p.text ? p.text : "";
        const bool r = p.test == 'e' ? std::strcmp(text, t) == 0 : engine_text_contains(text, len, t, std::strlen(t));
        return p.negate == '#' ? !r : r;
      });
    } else if (kind == 'D') {
      DateValue v = 0;
      if (short code = get_date(buffer, f.field, &v)) return code;
      *passes = f.from <= v && v <= f.to;
    } else {
      double r = 0;
      if (kind == 'S') {
        short v = 0;
        if (short code = get_short(buffer, f.field, &v)) return code;
        r = v;
      } else if (short code = get_double(buffer, f.field, &r)) {
        return code;
      }
      *passes = parts_hold(f, [&](const EngineFilterPart& p) { return engine_number_part_holds(p.test, r, p.number); });
    }
  }
  return kEngineOk;
}

bool values_pass_filters(const Schema& schema, short filter_count, const EngineFilter* filters,
                         const FieldValue* values) {
  for (short n = 0; n < filter_count; ++n) {
    const EngineFilter& f = filters[n];
    const FieldValue& v = values[n];
    const char kind = schema.fields[static_cast<size_t>(f.field) - 1].kind;
    bool passes = true;
    if (kind == 'A') {
      // As get_alpha gives it with the filter's size, up to a NUL.
      const size_t size = static_cast<size_t>(std::clamp<int>(f.text_size, 1, 256));
      const size_t n_kept = v.blank ? 0 : std::min(v.bytes.size(), size - 1);
      const char* text = v.bytes.data();
      const size_t len = n_kept ? strnlen(text, n_kept) : 0;
      passes = parts_hold(f, [&](const EngineFilterPart& p) {
        const char* t = p.text ? p.text : "";
        const size_t tlen = std::strlen(t);
        const bool r = p.test == 'e' ? len == tlen && std::memcmp(text, t, len) == 0
                                     : engine_text_contains(len ? text : "", len, t, tlen);
        return p.negate == '#' ? !r : r;
      });
    } else if (kind == 'D') {
      const DateValue d = v.blank ? kEngineBlankDate : static_cast<DateValue>(v.integer);
      passes = f.from <= d && d <= f.to;
    } else {
      const double r = kind == 'S' ? (v.blank ? kEngineBlankShort : static_cast<short>(v.integer))
                                   : (v.blank ? kEngineBlankDouble : v.real);
      passes = parts_hold(f, [&](const EngineFilterPart& p) { return engine_number_part_holds(p.test, r, p.number); });
    }
    if (!passes) return false;
  }
  return true;
}
