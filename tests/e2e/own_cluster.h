// A PostgreSQL cluster of a test's own (scripts/test-server.sh with a state
// file of its own), for tests that stop the server or cut it off.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/fixture.h"

// The command that stops the cluster and removes the test's folder, for the
// signal handler (which may only use what it finds ready).
inline char g_stop_command[2048];
inline struct sigaction g_old_actions[3];
constexpr int kStopSignals[3] = {SIGINT, SIGTERM, SIGHUP};

// Ctrl-C or a kill of the suite ends this process without its destructors:
// the cluster is stopped here first, then the signal does what it would have.
inline void stop_cluster_and_die(int signal_number) {
  pid_t child = fork();
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", g_stop_command, static_cast<char*>(nullptr));
    _exit(127);
  }
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

// A cluster of this test's own (scripts/test-server.sh with a state file of
// its own), stopped and removed when the holder goes, or when a signal ends the test.
class OwnCluster {
 public:
  explicit OwnCluster(const std::string& dir) : state_(dir + "/cluster.state") {
    std::snprintf(g_stop_command, sizeof g_stop_command, "%s >/dev/null 2>&1; rm -rf '%s'", script("stop").c_str(),
                  dir.c_str());
    struct sigaction action {};
    action.sa_handler = stop_cluster_and_die;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &action, &g_old_actions[i]);
    std::string url_file = dir + "/cluster.url", env_file = dir + "/cluster.env";
    if (run_command(script("start") + " >" + url_file + " 2>&1") != 0) {
      why_ = read_text(url_file);
      return;
    }
    url_ = read_text(url_file);
    while (!url_.empty() && url_.back() == '\n') url_.pop_back();
    if (run_command(script("env") + " >" + env_file) != 0) return;
    std::istringstream lines(read_text(env_file));
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("export PGPASSFILE=", 0) == 0) passfile_ = line.substr(18);
  }
  ~OwnCluster() {
    run_command(script("stop") + " >/dev/null 2>&1");
    for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &g_old_actions[i], nullptr);
  }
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
    if (had_)
      ::setenv(name_, old_.c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};
