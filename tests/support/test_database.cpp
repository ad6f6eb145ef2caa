#include "tests/support/test_database.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <random>

#include "platform/engine/engine_codes.h"
#include "platform/engine/engine_state.h"
#include "platform/engine/server/pg_link.h"

const char* test_server_url() {
  const char* url = std::getenv("STOREDOC_TEST_SERVER");
  return url && *url ? url : nullptr;
}

TestDatabase::TestDatabase() {
  const char* server = test_server_url();
  if (!server) {
    why_ = "no test server (scripts/test-server.sh start, then eval \"$(scripts/test-server.sh env)\")";
    return;
  }
  static std::atomic<int> made{0};
  std::random_device random;
  name_ = "sdtest_" + std::to_string(::getpid()) + "_" + std::to_string(made++) + "_" +
          std::to_string(random() % 100000);
  maintenance_ = pg_url_with_database(server, "postgres");
  PgLink link;
  if (link.open(maintenance_, 5000) != 0 ||
      link.exec("CREATE DATABASE " + quote_identifier(name_), kEngineFileBusy) != 0) {
    why_ = "cannot create a database on the test server: " + link.last_error();
    return;
  }
  url_ = pg_url_with_database(server, name_);
}

TestDatabase::~TestDatabase() {
  if (url_.empty()) return;
  PgLink link;
  if (link.open(maintenance_, 5000) == 0)
    link.exec("DROP DATABASE IF EXISTS " + quote_identifier(name_) + " WITH (FORCE)", kEngineFileBusy);
}

std::string TestDatabase::query(const std::string& sql) const {
  PgLink link;
  PgResult r;
  if (link.open(url_, 5000) != 0 || link.exec(sql, {}, &r, kEngineFileBusy) != 0) return "error: " + link.last_error();
  return r.rows() > 0 && !r.is_null(0, 0) ? r.text(0, 0) : "";
}
