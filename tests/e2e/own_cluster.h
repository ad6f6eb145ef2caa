// A PostgreSQL cluster of a test's own (scripts/test-server.sh with a state
// file of its own), for tests that stop the server or cut it off.
#pragma once
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/fixture.h"

inline std::string cluster_file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A cluster of this test's own (scripts/test-server.sh with a state file of
// its own), stopped and removed when the holder goes.
class OwnCluster {
 public:
  explicit OwnCluster(const std::string& dir) : state_(dir + "/cluster.state") {
    std::string url_file = dir + "/cluster.url", env_file = dir + "/cluster.env";
    if (run_command(script("start") + " >" + url_file + " 2>&1") != 0) {
      why_ = cluster_file_text(url_file);
      return;
    }
    url_ = cluster_file_text(url_file);
    while (!url_.empty() && url_.back() == '\n') url_.pop_back();
    if (run_command(script("env") + " >" + env_file) != 0) return;
    std::istringstream lines(cluster_file_text(env_file));
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("export PGPASSFILE=", 0) == 0) passfile_ = line.substr(18);
  }
  ~OwnCluster() { run_command(script("stop") + " >/dev/null 2>&1"); }
  OwnCluster(const OwnCluster&) = delete;
  OwnCluster& operator=(const OwnCluster&) = delete;
  bool ok() const { return !url_.empty() && !passfile_.empty(); }
  const std::string& url() const { return url_; }
  const std::string& passfile() const { return passfile_; }
  const std::string& why() const { return why_; }
  bool crash() { return run_command(script("crash")) == 0; }
  bool restart() { return run_command(script("restart")) == 0; }

 private:
  std::string script(const char* command) const {
    return "STOREDOC_TEST_SERVER_STATE=" + state_ + " " + source_path("scripts/test-server.sh") + " " + command;
  }
  std::string state_, url_, passfile_, why_;
};

// Sets an environment variable for the holder's life.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_) ::setenv(name_, old_.c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};


