// The matches of a search on a table on the server: just a key through one
// statement on the key's index; any other field through one ordered, limited
// statement. The record found comes with its fields, so that the record_get
// after it reads nothing more.
#include <algorithm>

#include "platform/engine/engine_codes.h"
#include "platform/engine/server/pg_engine.h"
#include "platform/engine/server/pg_schema.h"
#include "platform/engine/server/pg_values.h"

short pg_search_rows(PgOpenTable& t, FieldHandle field, const FieldValue& value, int kind, bool after_current,
                     bool* found) {
  PgTable& s = *t.server;
  const FieldDef& f = t.schema.fields[static_cast<size_t>(field) - 1];
  std::string col = "\"f" + std::to_string(field) + "\"";
  std::string cond;
  std::vector<PgParam> params;
  if (kind == 0) {
    cond = value.blank ? col + " IS NULL" : col + " = $1::" + pg_column_type(f);
  } else {
    cond = value.blank ? "TRUE" : col + " > $1::" + pg_column_type(f);  // anything is above a blank
  }
  if (!value.blank) params.push_back(pg_param_of(f, value));
  if (after_current) {
    bool blank = t.schema.keyed && t.cur.key.kind == KeyValue::kBlank;
    std::string mark = "$" + std::to_string(params.size() + 1) + "::" + s.order_type;
    if (t.before && !blank) {
      cond += " AND " + s.order + " >= " + mark;
      params.push_back(pg_order_param(t, t.cur));
    } else if (!t.before && blank) {
      cond += " AND " + s.order + " IS NOT NULL";
    } else if (!t.before) {
      cond += " AND " + s.order + " > " + mark;
      params.push_back(pg_order_param(t, t.cur));
    }
  }
  std::string sql = "SELECT \"__seq__\", " + s.cols + " FROM " + s.from + " WHERE " + cond + " ORDER BY " + s.order +
                    " NULLS FIRST LIMIT 1";
  PgResult r;
  short code = s.link->exec_prepared(sql, params, &r, kEngineTableBusy, true);
  if (code) return code;
  t.ahead.clear();
  code = pg_take_rows(t, r, kPgFindRank);
  *found = !code && !t.ahead.rows.empty();
  return code;
}

// Just that key, through the key's index, as a program on the server would.
short pg_key_equal(PgOpenTable& t, const KeyValue& key, KeyEntry* e, bool* found) {
  PgResult r;
  short code = key.kind == KeyValue::kBlank
                   ? t.server->link->exec_prepared(t.server->sql_blank, {}, &r, kEngineTableBusy, true)
                   : t.server->link->exec_prepared(t.server->sql_equal, {pg_order_param(t, KeyEntry{key, INT64_MIN})},
                                                   &r, kEngineTableBusy, true);
  if (code) return code;
  t.ahead.clear();
  code = pg_take_rows(t, r, kPgFindRank);
  *found = !code && !t.ahead.rows.empty();
  if (*found) *e = t.ahead.rows[0].entry;
  return code;
}
