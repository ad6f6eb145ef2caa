#include "platform/engine/server_session.h"

#include "platform/engine/engine_codes.h"
#include "platform/engine/engine_state.h"
#include "platform/engine/server/pg_link.h"
#include "platform/engine/server/pg_migrate.h"

std::string server_printable_url(const std::string& url) { return pg_printable_url(url); }

std::string server_url_with_database(const std::string& url, const std::string& dbname) {
  return pg_url_with_database(url, dbname);
}

void server_set_application_name(const std::string& name) { pg_set_application_name(name); }

ServerSession::ServerSession() : link_(std::make_unique<PgLink>()) {}
ServerSession::~ServerSession() = default;

short ServerSession::open(const std::string& url, int lock_ms) { return link_->open(url, lock_ms); }

const std::string& ServerSession::last_error() const { return link_->last_error(); }

namespace {

// The engine's tables of the schemas (not the schemas' own __fields__ and
// __meta__), with the schemas as parameters.
std::string tables_in(const std::vector<std::string>& schemas, std::vector<PgParam>* params) {
  std::string sql = "SELECT tablename FROM pg_catalog.pg_tables WHERE schemaname IN (";
  for (size_t i = 0; i < schemas.size(); ++i) {
    sql += (i ? ", $" : "$") + std::to_string(i + 1);
    params->push_back(PgParam::text(schemas[i]));
  }
  return sql + ") AND tablename NOT IN ('__fields__', '__meta__')";
}

}  // namespace

short ServerSession::holds_tables(const std::vector<std::string>& schemas, bool* holds) {
  *holds = false;
  PgResult r;
  std::vector<PgParam> params;
  const std::string tables = tables_in(schemas, &params);
  short rc = link_->exec("SELECT count(*) FROM (" + tables + ") AS t", params, &r, kEngineFileBusy);
  if (rc != kEngineOk) return rc;
  *holds = r.rows() == 1 && r.text(0, 0) != "0";
  return kEngineOk;
}

short ServerSession::table_names(const std::string& schema, std::vector<std::string>* names) {
  PgResult r;
  std::vector<PgParam> params;
  const std::string tables = tables_in({schema}, &params);
  short rc = link_->exec(tables, params, &r, kEngineFileBusy);
  for (int i = 0; rc == kEngineOk && i < r.rows(); ++i) names->push_back(r.text(i, 0));
  return rc;
}

short ServerSession::drop_schemas(const std::vector<std::string>& schemas) {
  short rc = link_->exec("BEGIN", kEngineFileBusy);
  for (const std::string& schema : schemas) {
    if (rc != kEngineOk) break;
    rc = link_->exec("DROP SCHEMA IF EXISTS " + quote_identifier(schema) + " CASCADE", kEngineFileBusy);
  }
  if (rc != kEngineOk) {
    link_->exec("ROLLBACK", kEngineFileBusy);
    return rc;
  }
  return link_->exec("COMMIT", kEngineFileBusy);
}

short ServerSession::has_table(const ServerTable& t, bool* exists) { return pg_server_has_table(*link_, t, exists); }

short ServerSession::move_table(const std::string& path, const ServerTable& t, bool replace, size_t* records) {
  return pg_migrate_table(path, *link_, t, replace, records);
}
