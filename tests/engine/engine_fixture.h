// A started engine and a fresh directory for the tables of one test, on
// either backend: table files (SQLite), or the test server (a database of the
// test's own, made from STOREDOC_TEST_SERVER and dropped afterwards, the
// directory being the installation whose tables the server holds). The
// server cases skip when no test server is set.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/engine_codes.h"
#include "platform/engine/server/pg_link.h"
#include "platform/engine/server_route.h"
#include "tests/support/test_database.h"

enum class Backend { kFile, kServer };

inline std::string backend_name(Backend b) { return b == Backend::kFile ? "File" : "Server"; }

class EngineBase : public ::testing::Test {
 protected:
  // Starts the engine on a backend; skips the test when the server is asked
  // for and there is none.
  void start(Backend backend) {
    backend_ = backend;
    char tmpl[] = "/tmp/engine-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    if (backend == Backend::kServer) {
      if (!test_server_url()) GTEST_SKIP() << "no test server (scripts/test-server.sh start, then its env)";
      database_ = std::make_unique<TestDatabase>();
      ASSERT_TRUE(database_->ok()) << database_->why();
      server_url_ = database_->url();
      engine_set_server(server_url_.c_str(), dir_.c_str());
    }
    ASSERT_EQ(engine_init(), 0);
  }
  void TearDown() override {
    engine_exit();
    if (database_) {
      engine_set_server("", "");
      database_.reset();
    }
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  bool server() const { return backend_ == Backend::kServer; }
  std::string name(const std::string& table) const { return dir_ + "/" + table; }

  // A table "GOODS"-like: A8 key or not, a number, a short and a date.
  void make_table(const std::string& table, bool keyed) {
    const char* names[] = {"Code", "Price", "Count", "Day"};
    const char* types[] = {"A8", "N", "S", "D"};
    ASSERT_EQ(table_create_keyed(name(table).c_str(), 4, names, types, keyed ? 1 : 0), 0);
  }
  void open(const std::string& table, TableHandle* t, RecordHandle* r) {
    ASSERT_EQ(table_open(name(table).c_str(), t, 0, 0), 0);
    ASSERT_EQ(recbuf_open(*t, r), 0);
  }
  // A table made and opened with a record buffer.
  void make_open(const std::string& table, bool keyed, TableHandle* t, RecordHandle* r) {
    make_table(table, keyed);
    open(table, t, r);
  }
  // A table made, opened and given these codes (count 0) in this order.
  void make_filled(const std::string& table, bool keyed, std::initializer_list<const char*> list, TableHandle* t,
                   RecordHandle* r) {
    make_open(table, keyed, t, r);
    for (const char* c : list) ASSERT_EQ(append_code(*t, *r, c), 0);
  }
  static short append_code(TableHandle t, RecordHandle r, const char* code, short count = 0) {
    short rc = recbuf_empty(r);
    if (!rc) rc = put_alpha(r, 1, code);
    if (!rc) rc = put_short(r, 3, count);
    if (!rc) rc = record_append(t, r);
    return rc;
  }
  // The codes of the table in cursor order, walked with first/next/get.
  static std::vector<std::string> codes(TableHandle t, RecordHandle r) {
    std::vector<std::string> out;
    for (short rc = record_first(t); rc == 0; rc = record_next(t)) {
      char buf[16];
      if (record_get(t, r) != 0 || get_alpha(r, 1, sizeof buf, buf) != 0) break;
      out.push_back(buf);
    }
    return out;
  }
  static std::string current_code(TableHandle t, RecordHandle r) {
    char buf[16] = "?";
    if (record_get(t, r) != 0 || get_alpha(r, 1, sizeof buf, buf) != 0) return "<none>";
    return buf;
  }

  std::string dir_;
  Backend backend_ = Backend::kFile;
  std::unique_ptr<TestDatabase> database_;  // the server case's own database
  std::string server_url_;
};

// The engine's cases, each on both backends.
class EngineTest : public EngineBase, public ::testing::WithParamInterface<Backend> {
 protected:
  void SetUp() override { start(GetParam()); }
};

// Cases about the table files themselves (names, modes, journals): files only.
class FileEngineTest : public EngineBase {
 protected:
  void SetUp() override { start(Backend::kFile); }
};

#define STOREDOC_BACKENDS \
  ::testing::Values(Backend::kFile, Backend::kServer), [](const auto& info) { return backend_name(info.param); }
