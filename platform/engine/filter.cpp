// The filter of table_select_into: as SQL for SQLite (with two functions of
// ours where SQL's own comparisons mean something else), and tested record
// by record for the tables that cannot take the SQL. Both give the same
// answer for every record.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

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

// Whether the bytes at i of value (length n) are one double-byte character.
bool double_byte_at(const char* value, size_t n, size_t i) {
  return i + 1 < n && (static_cast<unsigned char>(value[i]) & 0x80) && (static_cast<unsigned char>(value[i + 1]) & 0x80);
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

namespace {

void sql_contains(sqlite3_context* context, int, sqlite3_value** argv) {
  const char* value = static_cast<const char*>(sqlite3_value_blob(argv[0]));
  const size_t vlen = static_cast<size_t>(sqlite3_value_bytes(argv[0]));
  const char* part = static_cast<const char*>(sqlite3_value_blob(argv[1]));
  const size_t plen = static_cast<size_t>(sqlite3_value_bytes(argv[1]));
  sqlite3_result_int(context, engine_text_contains(value ? value : "", value ? vlen : 0, part ? part : "",
                                                   part ? plen : 0));
}

void sql_same(sqlite3_context* context, int, sqlite3_value** argv) {
  sqlite3_result_int(context, engine_same_to_ten_digits(sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1])));
}

std::string param(std::vector<FilterBind>* binds, int first, FilterBind b) {
  binds->push_back(std::move(b));
  return "?" + std::to_string(first + static_cast<int>(binds->size()) - 1);
}

std::string number_param(std::vector<FilterBind>* binds, int first, double v) {
  FilterBind b;
  b.number = v;
  return param(binds, first, b);
}

// One number part of a field read as r (nullable: a blank number is NULL).
std::string number_part_sql(const std::string& r, bool nullable, const EngineFilterPart& p,
                            std::vector<FilterBind>* binds, int first) {
  if (p.test == 0) return "1";
  const double v = p.number;
  // Outside [lo, hi] no value agrees with v to ten digits; inside, ours decides.
  const double w = std::max(std::fabs(v) * 1e-8, 1e-300);
  const std::string pv = number_param(binds, first, v), lo = number_param(binds, first, v - w),
                    hi = number_param(binds, first, v + w);
  const std::string known = nullable ? r + " IS NOT NULL AND " : "";
  const std::string same = "storedoc_same(" + r + ", " + pv + ")";
  switch (p.test) {
    case '=': return "(" + known + r + " BETWEEN " + lo + " AND " + hi + " AND " + same + ")";
    case '#': return "(NOT (" + known + r + " BETWEEN " + lo + " AND " + hi + " AND " + same + "))";
    case '>': return "(" + known + r + " > " + pv + " AND NOT (" + r + " <= " + hi + " AND " + same + "))";
    case '/': return "(" + known + "(" + r + " > " + pv + " OR (" + r + " >= " + lo + " AND " + same + ")))";
    case '<': return "(" + known + r + " < " + pv + " AND NOT (" + r + " >= " + lo + " AND " + same + "))";
    default: return "(" + known + "(" + r + " < " + pv + " OR (" + r + " <= " + hi + " AND " + same + ")))";
  }
}

std::string text_part_sql(const std::string& value, const EngineFilterPart& p, std::vector<FilterBind>* binds,
                          int first) {
  std::string sql;
  FilterBind b;
  b.is_text = true;
  b.text = p.text ? p.text : "";
  if (p.test == 'e') {
    sql = "(" + value + " = " + param(binds, first, b) + ")";
  } else if (b.text.empty()) {
    sql = "1";
  } else {
    const std::string t = param(binds, first, b);
    sql = "(instr(" + value + ", " + t + ") > 0 AND storedoc_contains(" + value + ", " + t + "))";
  }
  return p.negate == '#' ? "(NOT " + sql + ")" : sql;
}

}  // namespace

int register_filter_functions(sqlite3* db) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  int rc = sqlite3_create_function(db, "storedoc_contains", 2, flags, nullptr, sql_contains, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "storedoc_same", 2, flags, nullptr, sql_same, nullptr, nullptr);
  return rc;
}

std::string filter_sql(const std::vector<FieldDef>& fields, short filter_count, const EngineFilter* filters,
                       std::vector<FilterBind>* binds, int first, const std::string& prefix) {
  std::string where;
  for (short n = 0; n < filter_count; ++n) {
    const EngineFilter& f = filters[n];
    const FieldDef& def = fields[static_cast<size_t>(f.field) - 1];
    const std::string col = prefix + quote_identifier(def.name);
    std::string expr;
    if (def.kind == 'D') {
      expr = "(coalesce(" + col + ", " + std::to_string(kEngineBlankDate) + ") BETWEEN " + std::to_string(f.from) +
             " AND " + std::to_string(f.to) + ")";
    } else {
      std::string value;
      bool nullable = false;
      if (def.kind == 'A') {
        value = "CAST(coalesce(" + col + ", x'') AS BLOB)";
        const int keep = std::max(0, f.text_size - 1);
        if (def.width > keep) value = "substr(" + value + ", 1, " + std::to_string(keep) + ")";
      } else if (def.kind == 'S') {
        value = "coalesce(" + col + ", " + std::to_string(kEngineBlankShort) + ")";
      } else {
        value = col;
        nullable = true;
      }
      for (short i = 0; i < f.part_count; ++i) {
        const EngineFilterPart& p = f.parts[i];
        const std::string part = def.kind == 'A' ? text_part_sql(value, p, binds, first)
                                                 : number_part_sql(value, nullable, p, binds, first);
        if (i == 0) expr = part;
        else expr = "(" + expr + (f.parts[i - 1].connector == '&' ? " AND " : " OR ") + part + ")";
      }
      if (expr.empty()) continue;
    }
    where += (where.empty() ? "" : " AND ") + expr;
  }
  return where;
}

namespace {

bool number_holds(char test, double r, double v) {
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

template <class Holds>
bool parts_hold(const EngineFilter& f, Holds holds) {
  bool result = true;
  for (short i = 0; i < f.part_count; ++i) {
    const bool r = holds(f.parts[i]);
    if (i == 0) result = r;
    else if (f.parts[i - 1].connector == '&') result = result && r;
    else result = result || r;
  }
  return result;
}

}  // namespace

short record_passes_filters(RecordHandle buffer, const Schema& schema, short filter_count,
                            const EngineFilter* filters, bool* passes) {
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
      *passes = parts_hold(f, [&](const EngineFilterPart& p) { return number_holds(p.test, r, p.number); });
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
      passes = parts_hold(f, [&](const EngineFilterPart& p) { return number_holds(p.test, r, p.number); });
    }
    if (!passes) return false;
  }
  return true;
}
