// The records of a table on the server that pass a filter (table_select_each,
// table_select_into): the server leaves out, in its own statement, every row
// that cannot pass (a wider test in SQL, its values bound), and each row it
// sends is tested here by the very rules of a table file's filter.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/engine/backend.h"
#include "platform/engine/engine_codes.h"
#include "platform/engine/select_into.h"
#include "platform/engine/server/pg_engine.h"
#include "platform/engine/server/pg_filter_sql.h"
#include "platform/engine/server/pg_schema.h"
#include "platform/engine/server/pg_values.h"

namespace {

std::string column_of(FieldHandle field) { return "\"f" + std::to_string(field) + "\""; }

struct WiderFilter {
  std::vector<PgParam> params;
  std::string bind(PgParam p) {
    params.push_back(std::move(p));
    return "$" + std::to_string(params.size());
  }
  std::string number(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return bind(PgParam::text(text)) + "::double precision";
  }
};

// A test in SQL that holds for every value the part holds for (and may for
// some more): what the part tests beyond it is left to the rows' own test.
// A blank value always passes here.
std::string wider_part(const FieldDef& def, const std::string& col, const EngineFilterPart& p, WiderFilter* w) {
  if (def.kind == 'A') {
    const std::string text = p.text ? p.text : "";
    if (p.negate == '#' || text.empty()) return "TRUE";
    // A value read shorter still holds what it holds read whole.
    const std::string t = w->bind(PgParam::bytes(text)) + "::bytea";
    return "(" + col + " IS NULL OR position(" + t + " in " + col + ") " + (p.test == 'e' ? "= 1" : "> 0") + ")";
  }
  const double v = p.number;
  if (p.test == 0 || p.test == '#' || !std::isfinite(v)) return "TRUE";
  // Outside [lo, hi] no value agrees with v to ten significant digits.
  const double margin = std::max(std::fabs(v) * 1e-8, 1e-300);
  std::string test;
  switch (p.test) {
    case '=': {
      const std::string lo = w->number(v - margin);
      test = col + " BETWEEN " + lo + " AND " + w->number(v + margin);
      break;
    }
    case '>': test = col + " > " + w->number(v - margin); break;
    case '/': test = col + " >= " + w->number(v - margin); break;
    case '<': test = col + " < " + w->number(v + margin); break;
    default: test = col + " <= " + w->number(v + margin); break;
  }
  return "(" + col + " IS NULL OR " + test + ")";
}

// The WHERE of the server's statement; empty when every row is sent.
std::string wider_where(const Schema& schema, short filter_count, const EngineFilter* filters, WiderFilter* w) {
  std::string where;
  for (short n = 0; n < filter_count; ++n) {
    const EngineFilter& f = filters[n];
    const FieldDef& def = schema.fields[static_cast<size_t>(f.field) - 1];
    const std::string col = column_of(f.field);
    std::string expr;
    if (def.kind == 'D') {
      expr = "(" + col + " IS NULL OR " + col + " BETWEEN " + w->bind(PgParam::text(std::to_string(f.from))) +
             "::integer AND " + w->bind(PgParam::text(std::to_string(f.to))) + "::integer)";
    } else {
      // AND and OR keep a wider test wider, taken left to right as the parts are.
      for (short i = 0; i < f.part_count; ++i) {
        const std::string part = wider_part(def, col, f.parts[i], w);
        expr = i == 0 ? part : "(" + expr + (f.parts[i - 1].connector == '&' ? " AND " : " OR ") + part + ")";
      }
    }
    if (expr.empty() || expr == "TRUE") continue;
    where += (where.empty() ? "" : " AND ") + expr;
  }
  return where;
}

// The value a reader of the field gets (as each_by_records gives it).
void engine_value_of(const FieldDef& def, const FieldValue& v, std::string* text, EngineValue* out) {
  *out = EngineValue{};
  if (v.blank) return;
  out->blank = 0;
  switch (def.kind) {
    case 'A': {
      const size_t n = std::min<size_t>(v.bytes.size(), 255);
      text->assign(v.bytes.data(), strnlen(v.bytes.data(), n));
      out->text = text->c_str();
      out->length = text->size();
      break;
    }
    case 'S': out->integer = static_cast<short>(v.integer); break;
    case 'D': out->integer = static_cast<int32_t>(v.integer); break;
    default: out->number = v.real; break;
  }
}

// Whether the server can read the table's records this way now: not inside a
// unit or bulk work, whose changes the server's statement may not see yet.
bool can_select(const PgOpenTable& t) { return t.server && !t.bulk && !t.server->bulk_link && !pg_unit_active(); }

// Calls visit for every record of t that passes the filters, with the values
// of the listed fields (as table_select_each), in the table's order when
// ordered, else in the server's; the engine code, or visit's non-zero result.
short select_each_on_server(PgOpenTable& t, short count, const FieldHandle* list, short filter_count,
                            const EngineFilter* filters, bool ordered, EngineVisit visit, void* context) {
  if (short code = pg_sync(t)) return code;
  const Schema& schema = t.schema;
  std::string cols;
  for (short i = 0; i < count; ++i) cols += (i ? ", " : "") + column_of(list[i]);
  // The server decides every row where it can; else it leaves out the rows
  // that cannot pass and the rest are tested here.
  PgFilterSql exact;
  std::string where;
  const bool decided = pg_exact_where(schema, filter_count, filters, &exact, &where);
  WiderFilter w;
  if (decided) {
    w.params = std::move(exact.params);
    filter_count = 0;
  } else {
    where = wider_where(schema, filter_count, filters, &w);
    for (short n = 0; n < filter_count; ++n) cols += ", " + column_of(filters[n].field);
  }
  const std::string sql = "SELECT " + cols + " FROM " + pg_table_name(t.server->name) +
                          (where.empty() ? "" : " WHERE " + where) + (ordered ? " " + pg_order_of(schema) : "");
  PgResult r;
  if (short code = t.server->link->exec(sql, w.params, &r, kEngineTableBusy)) return code;
  std::vector<FieldValue> shown(static_cast<size_t>(count)), tested(static_cast<size_t>(filter_count));
  std::vector<std::string> texts(static_cast<size_t>(count));
  std::vector<EngineValue> values(static_cast<size_t>(count));
  for (int row = 0; row < r.rows(); ++row) {
    for (short n = 0; n < filter_count; ++n) {
      const FieldDef& def = schema.fields[static_cast<size_t>(filters[n].field) - 1];
      if (!pg_value_of(def, r, row, count + n, &tested[static_cast<size_t>(n)])) return kEngineTableCorrupt;
    }
    if (!values_pass_filters(schema, filter_count, filters, tested.data())) continue;
    for (short i = 0; i < count; ++i) {
      const FieldDef& def = schema.fields[static_cast<size_t>(list[i]) - 1];
      if (!pg_value_of(def, r, row, i, &shown[static_cast<size_t>(i)])) return kEngineTableCorrupt;
      engine_value_of(def, shown[static_cast<size_t>(i)], &texts[static_cast<size_t>(i)],
                      &values[static_cast<size_t>(i)]);
    }
    if (short code = visit(context, values.data())) return code;
  }
  return kEngineOk;
}

// Runs insert (the copy into target, one of the program's own working tables)
// with the index of its record numbers made after the rows are in, which is
// quicker than keeping it up row by row: all in one transaction, so that the
// table never stands without it. False when done; true when the copy is to
// run as it is (nothing of it was kept).
bool insert_then_index(PgLink& link, const PgOpenTable& target, const std::string& insert, const PgFilterSql& exact) {
  const std::string table = pg_table_name(target.server->name);
  if (link.exec("BEGIN", kEngineTableBusy)) return true;
  // Nobody else waits for a desk's table: not for long.
  PgResult r;
  short code = link.exec("SET LOCAL lock_timeout = 2000", kEngineTableBusy);
  if (!code)
    code = link.exec("SELECT conname FROM pg_constraint WHERE conrelid = $1::regclass AND contype = 'p'",
                     {PgParam::text(table)}, &r, kEngineTableBusy);
  if (!code && r.rows() != 1) code = kEngineTableCorrupt;
  const std::string key = code ? "" : quote_identifier(r.text(0, 0));
  if (!code) code = link.exec("ALTER TABLE " + table + " DROP CONSTRAINT " + key, kEngineTableBusy);
  if (!code) code = link.exec(insert, exact.params, nullptr, kEngineTableBusy);
  if (!code)
    code = link.exec("ALTER TABLE " + table + " ADD CONSTRAINT " + key + " PRIMARY KEY (\"__seq__\")",
                     kEngineTableBusy);
  if (!code) code = link.exec("COMMIT", kEngineTableBusy);
  if (!code) return false;
  link.exec("ROLLBACK", kEngineTableBusy);
  return true;
}

// Appends to target, a table on the same server, the listed fields of every
// record of source that passes the filters, in source's order (field i of
// the target takes list[i]), in one statement: all of them or none.
short select_into_on_server(PgOpenTable& source, PgOpenTable& target, short count, const FieldHandle* list,
                            short filter_count, const EngineFilter* filters) {
  if (short code = pg_sync(source)) return code;
  if (short code = pg_sync(target)) return code;
  const Schema& schema = source.schema;
  std::string into, shown;
  for (short i = 0; i < count; ++i) {
    into += (i ? ", " : "") + column_of(static_cast<FieldHandle>(i + 1));
    shown += (i ? ", " : "") + column_of(list[i]);
  }
  const std::string insert = "INSERT INTO " + pg_table_name(target.server->name) + " (" + into + ") SELECT " + shown;
  // Where the server decides every row, one statement copies them.
  PgFilterSql exact;
  std::string exact_where;
  if (pg_exact_where(schema, filter_count, filters, &exact, &exact_where)) {
    const std::string sql = insert + " FROM " + pg_table_name(source.server->name) +
                            (exact_where.empty() ? "" : " WHERE " + exact_where) + " " + pg_order_of(schema);
    PgLink& link = pg_record_write_link(*target.server->link);
    if (target.server->name.schema.rfind(kDeskSchemaPrefix, 0) != 0 || insert_then_index(link, target, sql, exact)) {
      if (short code = link.exec(sql, exact.params, nullptr, kEngineTableBusy)) return code;
    }
    target.server->stale = true;  // its records are read again at the next call
    pg_touch_others(target);
    return kEngineOk;
  }
  WiderFilter w;
  const std::string where = wider_where(schema, filter_count, filters, &w);
  const std::string from_source = " FROM " + pg_table_name(source.server->name) +
                                  (where.empty() ? "" : " WHERE " + where);
  // Both statements see one snapshot of the source: the rows the wider test
  // lets through that the filter's own rules refuse, found by the first, are
  // the ones the second leaves out.
  PgLink& link = pg_record_write_link(*target.server->link);
  if (short code = link.exec("BEGIN ISOLATION LEVEL REPEATABLE READ", kEngineTableBusy)) return code;
  auto fail = [&](short code) {
    link.exec("ROLLBACK", kEngineTableBusy);
    return code;
  };
  std::string refused = "{";
  if (filter_count > 0) {
    std::string cols = "\"__seq__\"";
    for (short n = 0; n < filter_count; ++n) cols += ", " + column_of(filters[n].field);
    PgResult r;
    if (short code = link.exec("SELECT " + cols + from_source, w.params, &r, kEngineTableBusy)) return fail(code);
    std::vector<FieldValue> tested(static_cast<size_t>(filter_count));
    for (int row = 0; row < r.rows(); ++row) {
      for (short n = 0; n < filter_count; ++n) {
        const FieldDef& def = schema.fields[static_cast<size_t>(filters[n].field) - 1];
        if (!pg_value_of(def, r, row, 1 + n, &tested[static_cast<size_t>(n)])) return fail(kEngineTableCorrupt);
      }
      if (values_pass_filters(schema, filter_count, filters, tested.data())) continue;
      const std::string seq = r.text(row, 0);
      if (seq.empty() || seq.find_first_not_of("0123456789") != std::string::npos) return fail(kEngineTableCorrupt);
      refused += (refused.size() > 1 ? "," : "") + seq;
    }
  }
  refused += "}";
  std::vector<PgParam> params = w.params;
  params.push_back(PgParam::text(refused));
  const std::string left_out = "$" + std::to_string(params.size()) + "::bigint[]";
  const std::string sql = insert + from_source + (where.empty() ? " WHERE " : " AND ") + "NOT (\"__seq__\" = ANY(" +
                          left_out + ")) " + pg_order_of(schema);
  if (short code = link.exec(sql, params, nullptr, kEngineTableBusy)) return fail(code);
  if (short code = link.exec("COMMIT", kEngineTableBusy)) return fail(code);
  target.server->stale = true;  // its records are read again at the next call
  pg_touch_others(target);
  return kEngineOk;
}

short select_each(TableHandle source, short field_count, const FieldHandle* fields, short filter_count,
                  const EngineFilter* filters, bool ordered, EngineVisit visit, void* context, bool* done) {
  PgOpenTable* t = pg_table_of(source);
  *done = t && can_select(*t);
  if (!*done) return kEngineOk;
  return select_each_on_server(*t, field_count, fields, filter_count, filters, ordered, visit, context);
}

struct Progress {
  EngineProgress call = nullptr;
  void* context = nullptr;
};

// The rows the server sends, appended to an open table of either backend in
// bulk work (closing the target before its end drops the work).
short append_selected(PgOpenTable& source, TableHandle target, short field_count, const FieldHandle* list,
                      short filter_count, const EngineFilter* filters, const Progress& progress) {
  RecordHandle to = 0;
  short code = recbuf_open(target, &to);
  if (!code) code = engine_begin_bulk(target);
  struct Copy {
    const std::vector<FieldDef>& fields;
    const FieldHandle* list;
    short field_count;
    TableHandle target;
    RecordHandle to;
    const Progress& progress;
    uint32_t n = 0;
  } copy{source.schema.fields, list, field_count, target, to, progress};
  if (!code)
    code = select_each_on_server(
        source, field_count, list, filter_count, filters, true,
        [](void* context, const EngineValue* values) -> short {
          Copy& c = *static_cast<Copy*>(context);
          if (c.progress.call && ++c.n % 256 == 0) c.progress.call(c.progress.context);
          short code = recbuf_empty(c.to);
          for (short i = 0; i < c.field_count && !code; ++i) {
            const EngineValue& v = values[i];
            const FieldHandle at = static_cast<FieldHandle>(i + 1);
            // The values as the calls of a record read them.
            switch (c.fields[static_cast<size_t>(c.list[i]) - 1].kind) {
              case 'A': code = put_alpha(c.to, at, std::string(v.text, v.length).c_str()); break;
              case 'S': code = put_short(c.to, at, v.blank ? kEngineBlankShort : static_cast<short>(v.integer)); break;
              case 'D': code = put_date(c.to, at, v.blank ? kEngineBlankDate : v.integer); break;
              default: code = put_double(c.to, at, v.blank ? kEngineBlankDouble : v.number); break;
            }
          }
          return code ? code : record_append(c.target, c.to);
        },
        &copy);
  if (code) return code;
  return engine_end_bulk(target);
}

short select_to_open(TableHandle source, TableHandle target, short field_count, const FieldHandle* list,
                     short filter_count, const EngineFilter* filters, EngineProgress progress, void* context,
                     bool* done) {
  PgOpenTable* s = pg_table_of(source);
  *done = s && can_select(*s);
  if (!*done) return kEngineOk;
  // Both on the server: the records go from table to table there.
  if (PgOpenTable* t = pg_table_of(target); t && can_select(*t))
    return select_into_on_server(*s, *t, field_count, list, filter_count, filters);
  // Else the server sends only the rows that may pass.
  return append_selected(*s, target, field_count, list, filter_count, filters, Progress{progress, context});
}

}  // namespace

void server_select_ops(EngineBackend& b) {
  b.select_each = select_each;
  b.select_to_open = select_to_open;
}
