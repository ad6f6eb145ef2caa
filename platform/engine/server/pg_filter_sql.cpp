// The filter in the server's SQL, row for row the record test's answer.
#include "platform/engine/server/pg_filter_sql.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/engine/select_into.h"

std::string PgFilterSql::bind(PgParam p) {
  params.push_back(std::move(p));
  return "$" + std::to_string(params.size());
}

namespace {

std::string number_param(PgFilterSql* sql, double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return sql->bind(PgParam::text(text)) + "::double precision";
}

bool high(unsigned char c) { return c & 0x80; }

// A pattern over the value's bytes in hex that finds text from the start of a
// character to the start of another or the end: the characters before it are
// read from the start (two bytes with bit 7 set in both, or one byte), and a
// text that ends in a single byte with bit 7 set must not be followed by
// another such byte (the two would be one character).
std::string boundary_pattern(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string pattern = "^(?:[0-7][0-9a-f]|[89a-f][0-9a-f][89a-f][0-9a-f]|[89a-f][0-9a-f](?![89a-f]))*";
  for (unsigned char c : text) {
    pattern += kHex[c >> 4];
    pattern += kHex[c & 15];
  }
  // Where the text's own characters end: does its last byte stand alone?
  size_t i = 0;
  bool last_alone_high = false;
  while (i < text.size()) {
    const bool pair = i + 1 < text.size() && high(text[i]) && high(text[i + 1]);
    last_alone_high = !pair && i + 1 == text.size() && high(text[i]);
    i += pair ? 2 : 1;
  }
  if (last_alone_high) pattern += "(?![89a-f])";
  return pattern;
}

// column: the stored value; value: as it is read. A value read holds only
// what the stored one holds, so the plain search on the column leaves out
// most rows first; a stored value without a NUL is read whole when cut is
// false, and is then tested as it is.
std::string text_part(const std::string& column, const std::string& value, bool cut, const EngineFilterPart& p,
                      PgFilterSql* sql) {
  const std::string text = p.text ? p.text : "";
  std::string test;
  if (p.test == 'e') {
    test = value + " = " + sql->bind(PgParam::bytes(text)) + "::bytea";
  } else if (text.empty()) {
    test = "TRUE";
  } else {
    const std::string t = sql->bind(PgParam::bytes(text)) + "::bytea";
    // Text of single bytes only matches where characters start and end.
    const bool boundaries = std::any_of(text.begin(), text.end(), [](char c) { return high(c); });
    const std::string pattern = boundaries ? sql->bind(PgParam::text(boundary_pattern(text))) : "";
    // A text of double-byte characters only found at the start, or at an even
    // place of a value of double-byte characters only (every byte but a NUL
    // is one character in the escape form, those with bit 7 set four), starts
    // and ends where characters do; only other matches need the pattern.
    const bool pairs = text.size() % 2 == 0 && std::all_of(text.begin(), text.end(), [](char c) { return high(c); });
    auto exact = [&](const std::string& v, bool searched) {
      std::string e = searched ? "" : "position(" + t + " in " + v + ") > 0";
      if (boundaries) {
        std::string test = "encode(" + v + ", 'hex') ~ " + pattern;
        if (pairs)
          test = "CASE WHEN position(" + t + " in " + v + ") = 1 OR (octet_length(encode(" + v + ", 'escape')) = 4 * " +
                 "octet_length(" + v + ") AND position(" + t + " in " + v + ") % 2 = 1) THEN TRUE ELSE " + test +
                 " END";
        e += (e.empty() ? "" : " AND ") + test;
      }
      return e.empty() ? std::string("TRUE") : e;
    };
    const std::string whole = cut ? exact(value, false)
                                  : "CASE WHEN position('\\x00'::bytea in " + column + ") = 0 THEN " +
                                        exact(column, true) + " ELSE " + exact(value, false) + " END";
    test = "COALESCE(position(" + t + " in " + column + ") > 0 AND " + whole + ", FALSE)";
  }
  return p.negate == '#' ? "(NOT " + test + ")" : test;
}

// The part on the value as read; a blank gives what the part gives the
// value the test reads for it.
bool number_part(const FieldDef& def, const std::string& value, const EngineFilterPart& p, PgFilterSql* sql,
                 std::string* out) {
  if (p.test == 0) {
    *out = "TRUE";
    return true;
  }
  double lo = 0, hi = 0;
  if (!engine_ten_digit_bounds(p.number, &lo, &hi)) return false;
  std::string test;
  switch (p.test) {
    case '=':
    case '#': {
      const std::string low = number_param(sql, lo), high = number_param(sql, hi);
      test = value + " BETWEEN " + low + " AND " + high;
      if (p.test == '#') test = "NOT (" + test + ")";
      break;
    }
    case '>': test = value + " > " + number_param(sql, hi); break;
    case '/': test = value + " >= " + number_param(sql, lo); break;
    case '<': test = value + " < " + number_param(sql, lo); break;
    default: test = value + " <= " + number_param(sql, hi); break;
  }
  const double blank = def.kind == 'S' ? kEngineBlankShort : kEngineBlankDouble;
  *out = "COALESCE(" + test + ", " + (engine_number_part_holds(p.test, blank, p.number) ? "TRUE" : "FALSE") + ")";
  return true;
}

}  // namespace

std::string pg_read_text(const std::string& column, int size, int width) {
  const int keep = std::clamp(size, 1, 256) - 1;
  // No stored value is longer than the field's width.
  const std::string cut = keep >= width ? "COALESCE(" + column + ", ''::bytea)"
                                        : "substring(COALESCE(" + column + ", ''::bytea) from 1 for " +
                                              std::to_string(keep) + ")";
  const std::string nul = "position('\\x00'::bytea in " + cut + ")";
  return "(CASE WHEN " + nul + " > 0 THEN substring(" + cut + " from 1 for " + nul + " - 1) ELSE " + cut + " END)";
}

std::string pg_read_number(const FieldDef& def, const std::string& column) {
  if (def.kind == 'S') return column + "::double precision";
  return "NULLIF(" + column + ", 'NaN'::double precision)";
}

bool pg_exact_where(const Schema& schema, short filter_count, const EngineFilter* filters, PgFilterSql* sql,
                    std::string* where) {
  where->clear();
  for (short n = 0; n < filter_count; ++n) {
    const EngineFilter& f = filters[n];
    const FieldDef& def = schema.fields[static_cast<size_t>(f.field) - 1];
    const std::string column = "\"f" + std::to_string(f.field) + "\"";
    std::string expr;
    if (def.kind == 'D') {
      const bool blank_in = f.from <= kEngineBlankDate && kEngineBlankDate <= f.to;
      const std::string from = sql->bind(PgParam::text(std::to_string(f.from)));
      const std::string to = sql->bind(PgParam::text(std::to_string(f.to)));
      expr = "COALESCE(" + column + " BETWEEN " + from + "::integer AND " + to + "::integer, " +
             (blank_in ? "TRUE" : "FALSE") + ")";
    } else {
      const std::string value = def.kind == 'A' ? pg_read_text(column, f.text_size, def.width)
                                                : pg_read_number(def, column);
      // Left to right, as the record test joins them.
      for (short i = 0; i < f.part_count; ++i) {
        std::string part;
        if (def.kind == 'A')
          part = text_part(column, value, std::clamp<int>(f.text_size, 1, 256) - 1 < def.width, f.parts[i], sql);
        else if (!number_part(def, value, f.parts[i], sql, &part))
          return false;
        expr = i == 0 ? part : "(" + expr + (f.parts[i - 1].connector == '&' ? " AND " : " OR ") + part + ")";
      }
    }
    if (expr.empty() || expr == "TRUE") continue;
    *where += (where->empty() ? "" : " AND ") + expr;
  }
  return true;
}
