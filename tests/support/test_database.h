// A database of its own on the test server (STOREDOC_TEST_SERVER, the cluster
// of scripts/test-server.sh), created from the server's maintenance database
// when the holder is made and dropped, with whatever is still connected, when
// it goes: parallel tests never meet on one database.
#pragma once
#include <string>

// The test server's URL, or nullptr when none is set (the server tests skip).
const char* test_server_url();

class TestDatabase {
 public:
  TestDatabase();
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;
  // Whether the database was made; else why() says what failed.
  bool ok() const { return !url_.empty(); }
  const std::string& url() const { return url_; }
  const std::string& why() const { return why_; }
  // Runs one statement on the database; its first value ("" when none), or
  // "error: ..." when it failed.
  std::string query(const std::string& sql) const;

 private:
  std::string name_, url_, why_, maintenance_;
};
