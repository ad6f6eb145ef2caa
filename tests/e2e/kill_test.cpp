// The stock tour killed (SIGKILL) at random moments on the virtual clock: after
// every kill each table passes SQLite's integrity check and the ledger check
// finds STORE and LACKGOOD in agreement with the notes that were stored.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fcntl.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

#include "tests/support/fixture.h"
#include "tests/support/table_integrity.h"

namespace {

namespace fs = std::filesystem;

long now_us() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000L + ts.tv_nsec / 1000;
}

// Starts the tour on an installation; the child's pid.
pid_t start_tour(const std::string& install) {
  std::string program = bin_path("storedoc");
  pid_t pid = fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    execl(program.c_str(), program.c_str(), "--dir", install.c_str(), "--headless", "--virtual-clock", "--date",
          "2026-12-22", "--stop-after-script", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// What is wrong with the installation after a kill, or "".
std::string fault_of(const std::string& install) {
  for (const auto& entry : fs::recursive_directory_iterator(install)) {
    std::string path = entry.path().string();
    if (path.size() < 3 || path.compare(path.size() - 3, 3, ".DB") != 0) continue;
    std::string result = integrity(path);
    if (result != "ok") return path + ": " + result;
  }
  std::string listing = install + ".check";
  if (run_command(bin_path("storedoc-table") + " check " + install + " 2026-12-22 >" + listing + " 2>&1") != 0) {
    std::ifstream in(listing);
    std::stringstream s;
    s << in.rdbuf();
    return "ledger: " + s.str();
  }
  return "";
}

TEST(KillTest, StockTourKilledAtRandomMomentsLeavesConsistentTables) {
  TempDir dir;
  const std::string pristine = dir.file("pristine");
  ASSERT_EQ(0, run_command(bin_path("storedoc-install") + " " + pristine + " --tour stock >/dev/null"));
  // How long one whole tour takes here: the kills fall anywhere in it.
  const long started = now_us();
  {
    const std::string whole = dir.file("whole");
    fs::copy(pristine, whole, fs::copy_options::recursive);
    int status = 0;
    waitpid(start_tour(whole), &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ("", fault_of(whole));
  }
  const long tour_us = now_us() - started;

  constexpr int kWorkers = 8, kKillsEach = 30;
  std::mutex lock;
  std::vector<std::string> faults;
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      std::mt19937 random(static_cast<unsigned>(1000 + w));
      std::uniform_int_distribution<long> moment(0, tour_us);
      for (int k = 0; k < kKillsEach; ++k) {
        const std::string install = dir.file("run" + std::to_string(w));
        std::error_code ec;
        fs::remove_all(install, ec);
        fs::copy(pristine, install, fs::copy_options::recursive, ec);
        pid_t pid = start_tour(install);
        usleep(static_cast<useconds_t>(moment(random)));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        std::string fault = fault_of(install);
        if (!fault.empty()) {
          std::lock_guard<std::mutex> guard(lock);
          faults.push_back("worker " + std::to_string(w) + " kill " + std::to_string(k) + ": " + fault);
        }
      }
    });
  }
  for (auto& t : workers) t.join();
  for (const std::string& f : faults) ADD_FAILURE() << f;
}

}  // namespace
