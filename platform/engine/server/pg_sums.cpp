// The sums by group of table_select_sums made by the server: one statement
// with the filter as its WHERE and the groups by GROUP BY. A sum is a double
// added in some order, so the first statement also tells whether the order
// can matter: when every value is a whole number and their magnitudes add up
// below 2^53, every addition is exact and the sums are the same in any order;
// otherwise a second statement adds each sum in the table's order (as the
// records are read), unless a sum could grow past the doubles (the server
// refuses to overflow where a reader gets infinity): then the records are
// read and added by the program.
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/backend.h"
#include "platform/engine/engine_codes.h"
#include "platform/engine/server/pg_engine.h"
#include "platform/engine/server/pg_filter_sql.h"
#include "platform/engine/server/pg_schema.h"
#include "platform/engine/server/pg_values.h"

namespace {

// 2^54 and its negative: past every whole number whose sums are exact.
const std::string kBound = "-18014398509481984::double precision";

std::string column_of(FieldHandle field) { return "\"f" + std::to_string(field) + "\""; }

// A value added: a blank or NaN counts as 0.
std::string counted(FieldHandle field) {
  return "COALESCE(NULLIF(" + column_of(field) + ", 'NaN'::double precision), 0::double precision)";
}

bool read_double(const PgResult& r, int row, int col, double* out) {
  static const FieldDef number{"", "N", 'N', 0};
  FieldValue v;
  if (!pg_value_of(number, r, row, col, &v) || v.blank) return false;
  *out = v.real;
  return true;
}

struct Statement {
  std::string sql;
  int first_sum = 0;    // the column of sums[0]
  int first_check = 0;  // the checks of the distinct counted fields, three each
  std::vector<FieldHandle> fields;
};

// The statement of the sums, each added in order (along the table's order)
// or in the server's own; its columns: the group (when grouped), the count of
// records, the sums, then for each counted field whether its values are all
// whole, the sum of their magnitudes (each bounded) and the largest.
Statement sums_statement(const PgOpenTable& t, const EngineSumsRequest& q, const std::string& where,
                         PgFilterSql* params, bool in_order) {
  Statement s;
  const Schema& schema = t.schema;
  const std::string order = pg_order_of(schema).substr(std::string("ORDER BY ").size());
  std::string cols;
  if (q.group_field)
    cols = pg_read_text(column_of(q.group_field), 256, schema.fields[static_cast<size_t>(q.group_field) - 1].width) +
           ", ";
  cols += "count(*)";
  s.first_sum = q.group_field ? 2 : 1;
  for (short k = 0; k < q.sum_count; ++k) {
    const EngineSum& e = q.sums[k];
    // In the server's order the values are bounded, so that no sum overflows
    // (a value beyond the bound is not a whole number the sums may take anyway).
    const std::string v = in_order
                              ? counted(e.field)
                              : "least(greatest(" + counted(e.field) + ", " + kBound + "), " + kBound.substr(1) + ")";
    std::string sum = "sum(" + v + (in_order ? " ORDER BY " + order : "") + ")";
    if (e.date_field) {
      const bool blank_in = e.from <= kEngineBlankDate && kEngineBlankDate <= e.to;
      const std::string from = params->bind(PgParam::text(std::to_string(e.from)));
      const std::string to = params->bind(PgParam::text(std::to_string(e.to)));
      sum += " FILTER (WHERE COALESCE(" + column_of(e.date_field) + " BETWEEN " + from + "::integer AND " + to +
             "::integer, " + (blank_in ? "TRUE" : "FALSE") + "))";
    }
    // A sum of nothing is 0, and never -0 (a sum that starts at 0 is not).
    cols += ", COALESCE(" + sum + ", 0::double precision) + 0::double precision";
    bool known = false;
    for (FieldHandle f : s.fields) known = known || f == e.field;
    if (!known) s.fields.push_back(e.field);
  }
  s.first_check = s.first_sum + q.sum_count;
  for (FieldHandle f : s.fields) {
    const std::string v = counted(f);
    cols += ", bool_and(" + v + " = trunc(" + v + ")), sum(least(abs(" + v + "), " + kBound.substr(1) + "))" +
            ", max(abs(" + v + "))";
  }
  s.sql = "SELECT " + cols + " FROM " + pg_table_name(t.server->name) + (where.empty() ? "" : " WHERE " + where);
  if (q.group_field) {
    s.sql += " GROUP BY 1";
    // The key's bytes in hex order as the bytes do.
    if (q.groups_in_order)
      s.sql += schema.keyed ? " ORDER BY bool_or(\"f1\" IS NULL) DESC, min(encode(\"f1\", 'hex') COLLATE \"C\")"
                            : " ORDER BY min(\"__seq__\")";
  }
  return s;
}

enum class Order { kAny, kNeeded, kTooLarge };

// Whether the sums of the result depend on the order of the additions.
Order order_of(const PgResult& r, const Statement& s, bool* corrupt) {
  Order order = Order::kAny;
  double records = 0;
  for (int row = 0; row < r.rows(); ++row) {
    double n = 0;
    if (!read_double(r, row, s.first_sum - 1, &n)) *corrupt = true;
    records += n;
  }
  for (size_t i = 0; i < s.fields.size(); ++i) {
    const int at = s.first_check + static_cast<int>(i) * 3;
    double magnitude = 0, largest = 0;
    for (int row = 0; row < r.rows(); ++row) {
      if (r.is_null(row, at)) continue;  // a group of none (an empty table)
      double m = 0, l = 0;
      if (!read_double(r, row, at + 1, &m) || !read_double(r, row, at + 2, &l)) *corrupt = true;
      if (r.text(row, at) != "t") order = order == Order::kTooLarge ? order : Order::kNeeded;
      magnitude += m;
      largest = std::fmax(largest, l);
    }
    if (!(magnitude < EngineBackend::kExactSums) && order == Order::kAny) order = Order::kNeeded;
    // No sum in order may pass the doubles' range: none larger than all of them together.
    if (!(largest * records < 1e300)) order = Order::kTooLarge;
  }
  return order;
}

bool can_select(const PgOpenTable& t) { return t.server && !t.bulk && !t.server->bulk_link && !pg_unit_active(); }

short select_sums(TableHandle source, const EngineSumsRequest& q, bool* done) {
  *done = false;
  PgOpenTable* t = pg_table_of(source);
  if (!t || !can_select(*t)) return kEngineOk;
  if (short code = pg_sync(*t)) return code;
  PgFilterSql filter;
  std::string where;
  if (!pg_exact_where(t->schema, q.filter_count, q.filters, &filter, &where)) return kEngineOk;
  PgFilterSql params = filter;
  Statement s = sums_statement(*t, q, where, &params, false);
  PgResult r;
  if (short code = t->server->link->exec(s.sql, params.params, &r, kEngineTableBusy)) return code;
  bool corrupt = false;
  const Order order = order_of(r, s, &corrupt);
  if (corrupt) return kEngineTableCorrupt;
  if (order == Order::kTooLarge) return kEngineOk;
  if (order == Order::kNeeded) {
    params = filter;
    s = sums_statement(*t, q, where, &params, true);
    if (short code = t->server->link->exec(s.sql, params.params, &r, kEngineTableBusy)) return code;
  }
  *done = true;
  std::vector<double> sums(static_cast<size_t>(q.sum_count));
  const FieldDef text{"", "A255", 'A', 255};
  for (int row = 0; row < r.rows(); ++row) {
    double records = 0;
    if (!read_double(r, row, s.first_sum - 1, &records)) return kEngineTableCorrupt;
    if (records == 0) continue;  // no group: no record passed
    for (short k = 0; k < q.sum_count; ++k)
      if (!read_double(r, row, s.first_sum + k, &sums[static_cast<size_t>(k)])) return kEngineTableCorrupt;
    EngineValue group;
    FieldValue value;
    if (q.group_field) {
      if (!pg_value_of(text, r, row, 0, &value)) return kEngineTableCorrupt;
      group.text = value.bytes.c_str();
      group.length = value.bytes.size();
      group.blank = group.length == 0;
    }
    if (short code = q.visit(q.context, group, sums.data())) return code;
  }
  if (q.progress) q.progress(q.context);
  return kEngineOk;
}

}  // namespace

void server_sums_ops(EngineBackend& b) { b.select_sums = select_sums; }
