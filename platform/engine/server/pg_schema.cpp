// Tables, their columns and their metadata on the server.
#include "platform/engine/server/pg_schema.h"

#include "platform/engine/engine_codes.h"

namespace {

std::string meta_of(const std::string& schema, const char* table) {
  return quote_identifier(schema) + "." + quote_identifier(table);
}

// Reporting tools read the installation's tables through the views of the
// schema "report": one per table, named like it, its fields by their names,
// text as UTF-8, dates as dates, blanks as NULL. A table made again gets its
// view again; working tables of a session have none.
const char kReportSchema[] = "report";

bool has_report_view(const ServerTable& t) {
  return t.schema == "ROOT" || t.schema == "SYSTEM" || t.schema == "CODE" || t.schema == "DATA";
}

std::string report_view_name(const ServerTable& t) {
  return quote_identifier(kReportSchema) + "." + quote_identifier(t.table);
}

bool plain_name(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c >= 0x7F) return false;
  return true;
}

std::string report_view_sql(const ServerTable& t, const std::vector<FieldDef>& fields) {
  std::string columns;
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string column = "\"f" + std::to_string(i + 1) + "\"";
    std::string value;
    switch (fields[i].kind) {
      case 'A': value = meta_of(kReportSchema, "gb2312_text") + "(" + column + ")"; break;
      case 'D': value = "(DATE '0001-01-01' + (" + column + " - 1))"; break;
      default: value = column; break;
    }
    const std::string name = plain_name(fields[i].name) ? fields[i].name : "f" + std::to_string(i + 1);
    columns += (i ? ", " : "") + value + " AS " + quote_identifier(name);
  }
  return "CREATE VIEW " + report_view_name(t) + " AS SELECT " + columns + " FROM " + pg_table_name(t);
}

}  // namespace

std::string pg_table_name(const ServerTable& t) { return quote_identifier(t.schema) + "." + quote_identifier(t.table); }

const char* pg_column_type(const FieldDef& f) {
  switch (f.kind) {
    case 'A': return "bytea";
    case 'S': return "smallint";
    case 'D': return "integer";
    default: return "double precision";
  }
}

short pg_ensure_schema(PgLink& link, const std::string& schema) {
  // Two desks may create the schema at once: the second waits for the first
  // (one lock for every schema's making) and then finds everything there.
  // Every change of a table of the schema goes through __touch__ (a trigger
  // of each table): it takes the table's write lock, which a unit of work of
  // another desk holds until its end, and tells the other desks which table
  // changed. A unit of work holds its tables' locks and tells of them at its
  // begin (storedoc.unit set for its transaction), so inside it the trigger
  // does nothing.
  const std::string statements[] = {
      "SELECT pg_advisory_xact_lock(hashtextextended('storedoc schemas', 0))",
      "CREATE SCHEMA IF NOT EXISTS " + quote_identifier(schema),
      "CREATE TABLE IF NOT EXISTS " + meta_of(schema, "__meta__") +
          " (table_name text PRIMARY KEY, keyed boolean NOT NULL, salt bytea, hash bytea)",
      "CREATE TABLE IF NOT EXISTS " + meta_of(schema, "__fields__") +
          " (table_name text NOT NULL, pos integer NOT NULL, name bytea NOT NULL, type text NOT NULL, "
          "PRIMARY KEY (table_name, pos))",
      // Plain expressions, not a query: the trigger is run for every change.
      "CREATE OR REPLACE FUNCTION " + meta_of(schema, "__touch__") +
          "() RETURNS trigger LANGUAGE plpgsql AS $$ DECLARE done text; BEGIN "
          "IF current_setting('storedoc.unit', true) = 'on' THEN RETURN NULL; END IF; "
          "done := pg_advisory_xact_lock(hashtextextended(TG_TABLE_SCHEMA || '.' || TG_TABLE_NAME, 0))::text; "
          "done := pg_notify('storedoc', TG_TABLE_SCHEMA || '.' || TG_TABLE_NAME)::text; RETURN NULL; END $$",
      "CREATE SCHEMA IF NOT EXISTS " + quote_identifier(kReportSchema),
      // GB2312 bytes as text; bytes that are not GB2312 are shown escaped
      // rather than failing the whole query.
      "CREATE OR REPLACE FUNCTION " + meta_of(kReportSchema, "gb2312_text") +
          "(b bytea) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$ BEGIN RETURN convert_from(b, 'EUC_CN'); "
          "EXCEPTION WHEN others THEN RETURN encode(b, 'escape'); END $$",
  };
  short rc = link.exec("BEGIN", kEngineFileBusy);
  for (const std::string& sql : statements) {
    if (rc != kEngineOk) break;
    rc = link.exec(sql, kEngineFileBusy);
  }
  if (rc != kEngineOk) {
    link.exec("ROLLBACK", kEngineFileBusy);
    return rc;
  }
  return link.exec("COMMIT", kEngineFileBusy);
}

std::string pg_lock_name(const ServerTable& t) { return t.schema + "." + t.table; }

short pg_claim_table(PgLink& link, const ServerTable& t) {
  PgResult r;
  short rc = link.exec("SELECT pg_try_advisory_xact_lock(hashtextextended($1, 1))", {PgParam::text(pg_lock_name(t))},
                       &r, kEngineFileBusy);
  if (rc != kEngineOk) return rc;
  return r.rows() == 1 && r.text(0, 0) == "t" ? kEngineOk : kEngineFileBusy;
}

short pg_create_table_steps(PgLink& link, const ServerTable& t, const std::vector<FieldDef>& fields, bool keyed) {
  std::string cols = "\"__seq__\" bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY";
  for (size_t i = 0; i < fields.size(); ++i) {
    cols += ", \"f" + std::to_string(i + 1) + "\" " + pg_column_type(fields[i]);
    if (fields[i].kind == 'A')
      cols += " CHECK (octet_length(\"f" + std::to_string(i + 1) + "\") <= " + std::to_string(fields[i].width) + ")";
  }
  short rc = pg_claim_table(link, t);
  if (rc != kEngineOk) return rc;
  std::vector<std::string> steps = {
      has_report_view(t) ? "DROP VIEW IF EXISTS " + report_view_name(t) : "",
      "DROP TABLE IF EXISTS " + pg_table_name(t),
      // A desk's tables are its program's own working tables, made anew by
      // every run: not logged (a crash of the server empties them).
      std::string(t.schema.rfind(kDeskSchemaPrefix, 0) == 0 ? "CREATE UNLOGGED TABLE " : "CREATE TABLE ") +
          pg_table_name(t) + " (" + cols + ")",
      // The key's index in the table's order (a blank key first), so that a
      // walk or a search from a key reads the index from there.
      keyed ? "CREATE UNIQUE INDEX ON " + pg_table_name(t) + " (\"f1\" NULLS FIRST) NULLS NOT DISTINCT" : "",
      "CREATE TRIGGER \"__touch__\" BEFORE INSERT OR UPDATE OR DELETE OR TRUNCATE ON " + pg_table_name(t) +
          " FOR EACH STATEMENT EXECUTE FUNCTION " + meta_of(t.schema, "__touch__") + "()",
      has_report_view(t) ? report_view_sql(t, fields) : "",
  };
  for (const std::string& sql : steps)
    if (!sql.empty() && (rc = link.exec(sql, kEngineFileBusy)) != kEngineOk) return rc;
  rc = link.exec("DELETE FROM " + meta_of(t.schema, "__fields__") + " WHERE table_name = $1", {PgParam::text(t.table)},
                 nullptr, kEngineFileBusy);
  if (rc == kEngineOk)
    rc = link.exec("INSERT INTO " + meta_of(t.schema, "__meta__") +
                       " (table_name, keyed) VALUES ($1, $2) ON CONFLICT (table_name) DO UPDATE SET keyed = "
                       "EXCLUDED.keyed, salt = NULL, hash = NULL",
                   {PgParam::text(t.table), PgParam::text(keyed ? "true" : "false")}, nullptr, kEngineFileBusy);
  for (size_t i = 0; rc == kEngineOk && i < fields.size(); ++i)
    rc = link.exec(
        "INSERT INTO " + meta_of(t.schema, "__fields__") + " (table_name, pos, name, type) VALUES ($1, $2, $3, $4)",
        {PgParam::text(t.table), PgParam::text(std::to_string(i + 1)), PgParam::bytes(fields[i].name),
         PgParam::text(fields[i].type)},
        nullptr, kEngineFileBusy);
  return rc;
}

short pg_create_table(PgLink& link, const ServerTable& t, const std::vector<FieldDef>& fields, bool keyed) {
  if (fields.empty()) return kEngineInvalidArgument;
  short rc = pg_ensure_schema(link, t.schema);
  if (rc != kEngineOk) return rc;
  rc = link.exec("BEGIN", kEngineFileBusy);
  if (rc != kEngineOk) return rc;
  rc = pg_create_table_steps(link, t, fields, keyed);
  if (rc != kEngineOk) {
    link.exec("ROLLBACK", kEngineFileBusy);
    return rc;
  }
  return link.exec("COMMIT", kEngineFileBusy);
}

short pg_table_exists(PgLink& link, const ServerTable& t, bool* exists) {
  *exists = false;
  PgResult r;
  short rc = link.exec("SELECT to_regclass($1) IS NOT NULL", {PgParam::text(pg_table_name(t))}, &r, kEngineFileBusy);
  if (rc != kEngineOk) return rc;
  *exists = r.rows() == 1 && r.text(0, 0) == "t";
  return kEngineOk;
}

short pg_read_schema(PgLink& link, const ServerTable& t, Schema* schema) {
  *schema = Schema{};
  bool exists = false;
  short rc = pg_table_exists(link, t, &exists);
  if (rc != kEngineOk) return rc;
  if (!exists) return kEngineTableNotFound;
  PgResult fields;
  rc = link.exec("SELECT name, type FROM " + meta_of(t.schema, "__fields__") + " WHERE table_name = $1 ORDER BY pos",
                 {PgParam::text(t.table)}, &fields, kEngineFileBusy);
  if (rc != kEngineOk) return rc;
  for (int i = 0; i < fields.rows(); ++i) {
    FieldDef f;
    if (!pg_bytes_of(fields.text(i, 0), &f.name) || !field_type_valid(fields.text(i, 1).c_str(), &f))
      return kEngineTableCorrupt;
    schema->fields.push_back(std::move(f));
  }
  if (schema->fields.empty()) return kEngineTableCorrupt;
  PgResult meta;
  rc = link.exec("SELECT keyed, salt, hash FROM " + meta_of(t.schema, "__meta__") + " WHERE table_name = $1",
                 {PgParam::text(t.table)}, &meta, kEngineFileBusy);
  if (rc != kEngineOk) return rc;
  if (meta.rows() != 1) return kEngineTableCorrupt;
  schema->keyed = meta.text(0, 0) == "t";
  if (!meta.is_null(0, 1) && !pg_bytes_of(meta.text(0, 1), &schema->salt)) return kEngineTableCorrupt;
  if (!meta.is_null(0, 2) && !pg_bytes_of(meta.text(0, 2), &schema->hash)) return kEngineTableCorrupt;
  return kEngineOk;
}

short pg_drop_table(PgLink& link, const ServerTable& t) {
  short rc = link.exec("BEGIN", kEngineFileBusy);
  if (rc != kEngineOk) return rc;
  rc = pg_claim_table(link, t);
  if (rc == kEngineOk && has_report_view(t))
    rc = link.exec("DROP VIEW IF EXISTS " + report_view_name(t), kEngineFileBusy);
  if (rc == kEngineOk) rc = link.exec("DROP TABLE " + pg_table_name(t), kEngineFileBusy);
  for (const char* meta : {"__fields__", "__meta__"})
    if (rc == kEngineOk)
      rc = link.exec("DELETE FROM " + meta_of(t.schema, meta) + " WHERE table_name = $1", {PgParam::text(t.table)},
                     nullptr, kEngineFileBusy);
  if (rc != kEngineOk) {
    link.exec("ROLLBACK", kEngineFileBusy);
    return rc;
  }
  return link.exec("COMMIT", kEngineFileBusy);
}
