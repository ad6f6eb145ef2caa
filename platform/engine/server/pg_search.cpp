// search_field on a table on the server: the key of a keyed table through the
// position index or one statement on the key's index; any other field through
// one ordered, limited statement. The record found comes with its fields, so
// that the record_get after it reads nothing more.
#include <algorithm>

#include "platform/engine/cursor_moves.h"
#include "platform/engine/engine_codes.h"
#include "platform/engine/server/pg_engine.h"
#include "platform/engine/server/pg_schema.h"
#include "platform/engine/server/pg_values.h"

namespace {

PgParam order_param(const PgOpenTable& t, const KeyEntry& e) {
  if (!t.schema.keyed) return PgParam::text(std::to_string(e.rowid));
  FieldValue v;
  v.blank = e.key.kind == KeyValue::kBlank;
  v.bytes = e.key.bytes;
  v.integer = e.key.integer;
  v.real = e.key.real;
  return pg_param_of(t.schema.fields[0], v);
}

// The first record whose field is equal (kind 0) or greater (kind 1), from the
// start of the table or after the current record (from it on, right after a
// delete), with its fields as the only row read ahead.
short search_rows(PgOpenTable& t, FieldHandle field, const FieldValue& value, int kind, bool after_current,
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
      params.push_back(order_param(t, t.cur));
    } else if (!t.before && blank) {
      cond += " AND " + s.order + " IS NOT NULL";
    } else if (!t.before) {
      cond += " AND " + s.order + " > " + mark;
      params.push_back(order_param(t, t.cur));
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

short place_last(PgOpenTable& t) {
  if (t.indexed) {
    if (t.keys.size()) place_rank(t, t.keys.size() - 1);
    return kEngineNotFound;
  }
  PgResult r;
  short code = t.server->link->exec_prepared(t.server->sql_last, {}, &r, kEngineTableBusy, true);
  if (code) return code;
  if (r.rows() == 0) return kEngineNotFound;
  t.ahead.clear();
  code = pg_take_rows(t, r, kPgFindRank);
  if (code) return code;
  if (!t.ahead.rows.empty()) place_entry(t, t.ahead.rows[0].entry);
  return kEngineNotFound;
}

short search_key(PgOpenTable& t, const KeyValue& key, bool after_current, bool closest) {
  KeyEntry probe{key, INT64_MIN};
  KeyEntry e;
  bool found = false;
  short code = kEngineOk;
  if (t.indexed) {
    found = indexed_key_from(t, probe, after_current, &e);
  } else if (!after_current && !closest) {
    // Just that key: through the key's index, as a program on the server would.
    PgResult r;
    code = key.kind == KeyValue::kBlank
               ? t.server->link->exec_prepared(t.server->sql_blank, {}, &r, kEngineTableBusy, true)
               : t.server->link->exec_prepared(t.server->sql_equal, {order_param(t, probe)}, &r, kEngineTableBusy,
                                               true);
    if (code) return code;
    t.ahead.clear();
    code = pg_take_rows(t, r, kPgFindRank);
    found = !code && !t.ahead.rows.empty();
    if (found) e = t.ahead.rows[0].entry;
  } else if (after_current && compare_entries(probe, t.cur) <= 0) {
    if (t.before) {
      e = t.cur;
      found = true;
    } else {
      KeyEntry from = t.cur;
      code = pg_rows(t, &from, true, 1, &found);
      if (found) e = t.ahead.rows[0].entry;
    }
  } else {
    code = pg_rows(t, &probe, false, 1, &found);
    if (found) e = t.ahead.rows[0].entry;
  }
  if (code) return code;
  return place_key_found(t, e, found, key, closest, [&] { return place_last(t); });
}

}  // namespace

static short pg_search_field(TableHandle table, RecordHandle record, FieldHandle field, short mode) {
  PgOpenTable* t = pg_table_of(table);
  if (short code = pg_sync(*t)) return code;
  return search_table(
      *t, *recbuf_of(record), field, mode,
      [&](const KeyValue& key, bool after_current, bool closest) {
        return search_key(*t, key, after_current, closest);
      },
      [&](const FieldValue& value, int kind, bool after_current, bool* found) {
        return search_rows(*t, field, value, kind, after_current, found);
      },
      [&] { return place_last(*t); });
}

void server_search_ops(EngineBackend& b) { b.search_field = pg_search_field; }
