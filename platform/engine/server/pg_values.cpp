// Values, records and passwords of the server's tables.
#include "platform/engine/server/pg_values.h"

#include <sys/random.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/engine/engine_codes.h"
#include "platform/engine/server/pg_schema.h"

namespace {

std::string random_bytes(size_t n) {
  std::string out(n, '\0');
  if (::getrandom(out.data(), n, 0) != static_cast<ssize_t>(n)) {
    std::random_device rd;
    for (char& c : out) c = static_cast<char>(rd());
  }
  return out;
}

std::string column(size_t index) { return "\"f" + std::to_string(index + 1) + "\""; }

}  // namespace

PgParam pg_param_of(const FieldDef& f, const FieldValue& v) {
  if (v.blank) return PgParam::blank();
  switch (f.kind) {
    case 'A': return PgParam::bytes(v.bytes);
    case 'S':
    case 'D': return PgParam::text(std::to_string(v.integer));
    default: {
      if (std::isinf(v.real)) return PgParam::text(v.real > 0 ? "Infinity" : "-Infinity");
      char text[40];
      std::snprintf(text, sizeof text, "%.17g", v.real);
      return PgParam::text(text);
    }
  }
}

bool pg_value_of(const FieldDef& f, const PgResult& r, int row, int col, FieldValue* v) {
  *v = FieldValue{};
  if (r.is_null(row, col)) return true;
  v->blank = false;
  std::string text = r.text(row, col);
  switch (f.kind) {
    case 'A': return pg_bytes_of(text, &v->bytes);
    case 'S':
    case 'D': {
      char* end = nullptr;
      errno = 0;
      long long n = std::strtoll(text.c_str(), &end, 10);
      v->integer = n;
      return errno == 0 && end && *end == '\0' && !text.empty();
    }
    default: {
      char* end = nullptr;
      v->real = std::strtod(text.c_str(), &end);
      return end && *end == '\0' && !text.empty();
    }
  }
}

namespace {

uint64_t big_endian(const char* p, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

}  // namespace

bool pg_binary_value_of(const FieldDef& f, const PGresult* r, int row, int col, FieldValue* v) {
  if (PQgetisnull(r, row, col)) {
    v->blank = true;
    v->bytes.clear();
    v->integer = 0;
    v->real = 0;
    return true;
  }
  v->blank = false;
  const char* p = PQgetvalue(r, row, col);
  int n = PQgetlength(r, row, col);
  switch (f.kind) {
    case 'A': v->bytes.assign(p, static_cast<size_t>(n)); return true;
    case 'S':
      if (n != 2) return false;
      v->integer = static_cast<int16_t>(big_endian(p, 2));
      return true;
    case 'D':
      if (n != 4) return false;
      v->integer = static_cast<int32_t>(big_endian(p, 4));
      return true;
    default: {
      if (n != 8) return false;
      uint64_t bits = big_endian(p, 8);
      std::memcpy(&v->real, &bits, sizeof bits);
      return true;
    }
  }
}

bool pg_binary_int64_of(const PGresult* r, int row, int col, int64_t* out) {
  if (row >= PQntuples(r) || PQgetisnull(r, row, col) || PQgetlength(r, row, col) != 8) return false;
  *out = static_cast<int64_t>(big_endian(PQgetvalue(r, row, col), 8));
  return true;
}

std::string pg_order_of(const Schema& schema) {
  return schema.keyed ? "ORDER BY \"f1\" NULLS FIRST" : "ORDER BY \"__seq__\"";
}

short pg_append_record(PgLink& link, const ServerTable& t, const Schema& schema,
                       const std::vector<FieldValue>& values) {
  if (values.size() != schema.fields.size()) return kEngineInvalidArgument;
  std::string cols, marks;
  std::vector<PgParam> params;
  for (size_t i = 0; i < values.size(); ++i) {
    cols += (i ? ", " : "") + column(i);
    marks += (i ? ", $" : "$") + std::to_string(i + 1);
    params.push_back(pg_param_of(schema.fields[i], values[i]));
  }
  return link.exec("INSERT INTO " + pg_table_name(t) + " (" + cols + ") VALUES (" + marks + ")", params, nullptr,
                   kEngineTableBusy);
}

short pg_read_records(PgLink& link, const ServerTable& t, const Schema& schema,
                      std::vector<std::vector<FieldValue>>* records) {
  records->clear();
  std::string cols;
  for (size_t i = 0; i < schema.fields.size(); ++i) cols += (i ? ", " : "") + column(i);
  PgResult r;
  short rc = link.exec("SELECT " + cols + " FROM " + pg_table_name(t) + " " + pg_order_of(schema), {}, &r,
                       kEngineTableBusy);
  if (rc != kEngineOk) return rc;
  records->resize(static_cast<size_t>(r.rows()));
  for (int row = 0; row < r.rows(); ++row) {
    auto& rec = (*records)[static_cast<size_t>(row)];
    rec.resize(schema.fields.size());
    for (size_t i = 0; i < schema.fields.size(); ++i)
      if (!pg_value_of(schema.fields[i], r, row, static_cast<int>(i), &rec[i])) return kEngineTableCorrupt;
  }
  return kEngineOk;
}

short pg_protect_table(PgLink& link, const ServerTable& t, const std::string& password) {
  if (password.empty() || password.size() > kEnginePasswordMax) return kEngineInvalidArgument;
  std::string salt = random_bytes(16);
  std::string hash = password_hash(salt, password);
  PgResult r;
  short rc = link.exec("UPDATE " + quote_identifier(t.schema) +
                           ".\"__meta__\" SET salt = $2, hash = $3 WHERE "
                           "table_name = $1 RETURNING 1",
                       {PgParam::text(t.table), PgParam::bytes(salt), PgParam::bytes(hash)}, &r, kEngineFileBusy);
  if (rc == kEngineTableNotFound) return rc;  // no schema
  if (rc != kEngineOk) return rc;
  return r.rows() == 1 ? kEngineOk : kEngineTableNotFound;
}
