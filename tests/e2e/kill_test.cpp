// Tours killed (SIGKILL) at random moments on the virtual clock: after every
// kill each table passes SQLite's integrity check, the ledger check finds
// STORE and LACKGOOD in agreement with the notes that were stored, and the
// tables the tour changes are in one of the states the tour may leave them in;
// the stock tour's installations are moved or copied before they are checked.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fcntl.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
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

struct Tour {
  const char* name;
  const char* date;
  int workers, kills_each;
  // Every other kill the installation is moved before it is checked, the
  // others it is copied and both are checked: a unit killed between the
  // commits of its tables settles wherever its installation now lies.
  bool relocate = false;
};

// Starts the tour on an installation; the child's pid.
pid_t start_tour(const Tour& tour, const std::string& install) {
  std::string program = bin_path("storedoc");
  const std::string operator_keys = install + "/OPERATOR.TUR";
  const bool has_keys = fs::exists(operator_keys);
  pid_t pid = fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    if (has_keys)
      execl(program.c_str(), program.c_str(), "--dir", install.c_str(), "--headless", "--virtual-clock", "--date",
            tour.date, "--stop-after-script", "--operator-keys", operator_keys.c_str(), static_cast<char*>(nullptr));
    else
      execl(program.c_str(), program.c_str(), "--dir", install.c_str(), "--headless", "--virtual-clock", "--date",
            tour.date, "--stop-after-script", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// A table as the table tool exports it (its unit journals settled), or "" when it is not there.
std::string exported(const std::string& install, const std::string& table) {
  if (!fs::exists(install + "/" + table + ".DB")) return "";
  const std::string file = install + "." + fs::path(table).filename().string() + ".csv";
  if (run_command(bin_path("storedoc-table") + " export " + install + "/" + table + " " + file + " 2>/dev/null") != 0)
    return "<cannot export>";
  std::string text = read_text(file);
  fs::remove(file);
  return text;
}

// The (table, name) pairs of a saved-condition store's export.
std::set<std::string> saved_names(const std::string& csv) {
  std::set<std::string> out;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    size_t second = line.find(',', line.find(',') + 1);
    out.insert(line.substr(0, second));
  }
  return out;
}

// What is wrong with the installation after a kill, or "".
std::string fault_of(const std::string& install, const Tour& tour) {
  for (const auto& entry : fs::recursive_directory_iterator(install)) {
    std::string path = entry.path().string();
    if (path.size() < 3 || path.compare(path.size() - 3, 3, ".DB") != 0) continue;
    std::string result = integrity(path);
    if (result != "ok") return path + ": " + result;
  }
  std::string listing = install + ".check";
  if (run_command(bin_path("storedoc-table") + " check " + install + " " + tour.date + " >" + listing + " 2>&1") != 0)
    return "ledger: " + read_text(listing);
  return "";
}

// The maintenance tour: the backup is absent or holds the whole range; the
// clearing and the restore are refused, so the note tables stay as they were.
std::string maintenance_fault(const std::string& install, const std::string& backup, const std::string& out_notes,
                              const std::string& in_notes) {
  std::string out = exported(install, "FLOPPY/OUT9703");
  if (!out.empty() && out != backup) return "a backup that is neither absent nor whole:\n" + out;
  if (exported(install, "DATA/OUPTSTOR") != out_notes) return "the stock-out notes changed";
  if (exported(install, "DATA/INCOSTOR") != in_notes) return "the stock-in notes changed";
  return "";
}

// The statistics tour: every saved statistics has both its parameters and its conditions.
std::string statistics_fault(const std::string& install) {
  std::set<std::string> parameters = saved_names(exported(install, "SYSTEM/STACOND"));
  std::set<std::string> conditions = saved_names(exported(install, "SYSTEM/SSEACOND"));
  if (parameters != conditions) return "a saved statistics with only one of its two records";
  return "";
}

// Kills the tour at random moments and returns the faults found.
std::vector<std::string> kill_tour(const Tour& tour, const std::function<std::string(const std::string&)>& legal) {
  TempDir dir;
  const std::string pristine = dir.file("pristine");
  EXPECT_EQ(0, run_command(bin_path("storedoc-install") + " " + pristine + " --tour " + tour.name + " >/dev/null"));
  // How long one whole tour takes here: the kills fall anywhere in it.
  const long started = now_us();
  const std::string whole = dir.file("whole");
  fs::copy(pristine, whole, fs::copy_options::recursive);
  int status = 0;
  waitpid(start_tour(tour, whole), &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const long tour_us = now_us() - started;
  std::vector<std::string> faults;
  std::string fault = fault_of(whole, tour);
  if (fault.empty()) fault = legal(whole);
  if (!fault.empty()) return {"the whole tour: " + fault};

  // STOREDOC_KILL_TIMES multiplies the kills for a longer run by hand.
  const char* times = std::getenv("STOREDOC_KILL_TIMES");
  const int kills_each = tour.kills_each * (times && std::atoi(times) > 0 ? std::atoi(times) : 1);
  std::mutex lock;
  std::vector<std::thread> workers;
  for (int w = 0; w < tour.workers; ++w) {
    workers.emplace_back([&, w] {
      std::mt19937 random(static_cast<unsigned>(1000 + w));
      std::uniform_int_distribution<long> moment(0, tour_us);
      for (int k = 0; k < kills_each; ++k) {
        const std::string install = dir.file("run" + std::to_string(w));
        std::error_code ec;
        fs::remove_all(install, ec);
        fs::copy(pristine, install, fs::copy_options::recursive, ec);
        pid_t pid = start_tour(tour, install);
        usleep(static_cast<useconds_t>(moment(random)));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        std::string f;
        if (tour.relocate && k % 2 == 0) {
          const std::string moved = install + ".moved";
          fs::remove_all(moved, ec);
          fs::rename(install, moved, ec);
          f = fault_of(moved, tour);
          if (!f.empty()) f = "moved: " + f;
          fs::remove_all(moved, ec);
        } else if (tour.relocate) {
          const std::string copy = install + ".copy";
          fs::remove_all(copy, ec);
          fs::copy(install, copy, fs::copy_options::recursive, ec);
          f = fault_of(copy, tour);
          if (!f.empty()) f = "copy: " + f;
          fs::remove_all(copy, ec);
        }
        if (f.empty() && fs::exists(install)) f = fault_of(install, tour);
        if (f.empty() && fs::exists(install)) f = legal(install);
        if (!f.empty()) {
          std::lock_guard<std::mutex> guard(lock);
          faults.push_back(std::string(tour.name) + " worker " + std::to_string(w) + " kill " + std::to_string(k) +
                           ": " + f);
        }
      }
    });
  }
  for (auto& t : workers) t.join();
  return faults;
}

TEST(KillTest, StockTourKilledAtRandomMomentsLeavesConsistentTables) {
  for (const std::string& f :
       kill_tour({"stock", "2026-12-22", 8, 30, true}, [](const std::string&) { return std::string(); }))
    ADD_FAILURE() << f;
}

TEST(KillTest, MaintenanceTourLeavesNoHalfBackupAndTheNotesAsTheyWere) {
  // The backup of an uninterrupted run is the one whole state besides none.
  TempDir dir;
  const std::string pristine = dir.file("pristine"), reference = dir.file("reference");
  ASSERT_EQ(0, run_command(bin_path("storedoc-install") + " " + pristine + " --tour maintenance >/dev/null"));
  fs::copy(pristine, reference, fs::copy_options::recursive);
  const Tour tour{"maintenance", "2026-12-22", 4, 25};
  int status = 0;
  waitpid(start_tour(tour, reference), &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string backup = exported(reference, "FLOPPY/OUT9703");
  ASSERT_FALSE(backup.empty());
  const std::string out_notes = exported(pristine, "DATA/OUPTSTOR"), in_notes = exported(pristine, "DATA/INCOSTOR");
  ASSERT_EQ(out_notes, exported(reference, "DATA/OUPTSTOR"));
  auto legal = [&](const std::string& install) { return maintenance_fault(install, backup, out_notes, in_notes); };
  for (const std::string& f : kill_tour(tour, legal)) ADD_FAILURE() << f;
}

TEST(KillTest, StatisticsTourNeverLeavesHalfASavedStatistics) {
  for (const std::string& f : kill_tour({"statistics", "2026-12-24", 4, 25}, statistics_fault)) ADD_FAILURE() << f;
}

}  // namespace
