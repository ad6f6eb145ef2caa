// The filter of table_select_into as SQL for SQLite, with two functions of
// ours where SQL's own comparisons mean something else; it gives the same
// answer for every record as the test record by record (filter.cpp).
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/engine/engine_codes.h"
#include "platform/engine/file/filter_sql.h"

namespace {

// SQLite returns a null pointer for NULL and for a zero-length blob, so both become an empty
// string of length 0.
void sql_contains(sqlite3_context* context, int, sqlite3_value** argv) {
  const char* value = static_cast<const char*>(sqlite3_value_blob(argv[0]));
  const size_t vlen = static_cast<size_t>(sqlite3_value_bytes(argv[0]));
  const char* part = static_cast<const char*>(sqlite3_value_blob(argv[1]));
  const size_t plen = static_cast<size_t>(sqlite3_value_bytes(argv[1]));
  sqlite3_result_int(context,
                     engine_text_contains(value ? value : "", value ? vlen : 0, part ? part : "", part ? plen : 0));
}

void sql_same(sqlite3_context* context, int, sqlite3_value** argv) {
  sqlite3_result_int(context, engine_same_to_ten_digits(sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1])));
}

// The number is derived from the size of binds after the push: with first 3 and binds empty the
// result is ?3, then ?4. Whatever binds already holds therefore counts from first.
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
  // For v = 100 the margin is 1e-6, giving 99.999999 to 100.000001; for v = 0 the floor of 1e-300
  // keeps the range from collapsing. The declarators run left to right, so the three take
  // consecutive numbers.
  const std::string pv = number_param(binds, first, v), lo = number_param(binds, first, v - w),
                    hi = number_param(binds, first, v + w);
  // Makes a blank give false instead of NULL. Under '#' this matters: NOT false lets the blank
  // through, where NOT NULL would drop it.
  const std::string known = nullable ? r + " IS NOT NULL AND " : "";
  const std::string same = "storedoc_same(" + r + ", " + pv + ")";
  switch (p.test) {
    case '=': return "(" + known + r + " BETWEEN " + lo + " AND " + hi + " AND " + same + ")";
    case '#': return "(NOT (" + known + r + " BETWEEN " + lo + " AND " + hi + " AND " + same + "))";
    // Strictly greater also excludes values slightly above v that storedoc_same takes as equal;
    // the bound hi limits where that can happen.
    case '>': return "(" + known + r + " > " + pv + " AND NOT (" + r + " <= " + hi + " AND " + same + "))";
    case '/': return "(" + known + "(" + r + " > " + pv + " OR (" + r + " >= " + lo + " AND " + same + ")))";
    case '<': return "(" + known + r + " < " + pv + " AND NOT (" + r + " >= " + lo + " AND " + same + "))";
    // Less or equal, and also where any test code not listed above ends up.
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
    // Empty text is contained in every value and binds no parameter; negated by '#' it becomes NOT
    // 1, which no record passes.
    sql = "1";
  } else {
    const std::string t = param(binds, first, b);
    // Both conditions must hold; the one parameter t serves both calls.
    sql = "(instr(" + value + ", " + t + ") > 0 AND storedoc_contains(" + value + ", " + t + "))";
  }
  return p.negate == '#' ? "(NOT " + sql + ")" : sql;
}

}  // namespace

int register_filter_functions(sqlite3* db) {
  // Deterministic lets SQLite reuse a result for equal arguments.
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  // Functions belong to one connection, so this must run on db before a statement that calls them
  // is prepared there.
  int rc = sqlite3_create_function(db, "storedoc_contains", 2, flags, nullptr, sql_contains, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "storedoc_same", 2, flags, nullptr, sql_same, nullptr, nullptr);
  return rc;
}

std::string filter_sql(const std::vector<FieldDef>& fields, short filter_count, const EngineFilter* filters,
                       std::vector<FilterBind>* binds, int first, const std::string& prefix) {
  std::string where;
  for (short n = 0; n < filter_count; ++n) {
    const EngineFilter& f = filters[n];
    // Field numbers start at 1, so field 1 is fields[0].
    const FieldDef& def = fields[static_cast<size_t>(f.field) - 1];
    const std::string col = prefix + quote_identifier(def.name);
    std::string expr;
    if (def.kind == 'D') {
      // A blank date takes part as kEngineBlankDate, and both ends are included. The bounds are
      // written into the SQL, taking no parameter.
      expr = "(coalesce(" + col + ", " + std::to_string(kEngineBlankDate) + ") BETWEEN " + std::to_string(f.from) +
             " AND " + std::to_string(f.to) + ")";
    } else {
      std::string value;
      bool nullable = false;
      if (def.kind == 'A') {
        // As a BLOB the value is measured by substr in bytes, not characters.
        value = "CAST(coalesce(" + col + ", x'') AS BLOB)";
        const int keep = std::max(0, f.text_size - 1);
        // A text_size of 11 compares only the first 10 bytes of a wider field.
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
        // Parts group from the left, each joined by the connector of the part before: a OR b AND c
        // becomes ((a OR b) AND c), overriding SQL's precedence.
        if (i == 0)
          expr = part;
        else
          expr = "(" + expr + (f.parts[i - 1].connector == '&' ? " AND " : " OR ") + part + ")";
      }
      // A filter without parts adds no condition.
      if (expr.empty()) continue;
    }
    where += (where.empty() ? "" : " AND ") + expr;
  }
  return where;
}
