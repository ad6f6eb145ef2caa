// Four desks on one installation at the same moment, two running the query
// tour and two the statistics tour (each saving under a name of its own):
// every desk's results, printout and PDF are those of the same desk run
// alone. Meanwhile a desk that lives keeps its working folder through every
// other start, and once it is killed the next start removes it. On files and,
// when the test server is set, with the tables on the server.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "tests/support/fixture.h"
#include "tests/support/test_database.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDesks = 4;
const char kRun[] = " --headless --virtual-clock --date 2026-12-22 --stop-after-script";

// What a desk leaves outside the installation: its results, its spool and its
// PDF, by relative name. The PDF's creation time is the clock's, not the run's.
std::map<std::string, std::string> outputs_of(const std::string& dir) {
  std::map<std::string, std::string> out;
  if (!fs::is_directory(dir)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::string bytes = read_text(e.path().string());
    if (e.path().extension() == ".PDF")
      bytes = std::regex_replace(bytes, std::regex("CreationDate \\(D:[0-9Z+'-]*\\)"), "CreationDate ()");
    out[fs::relative(e.path(), dir).string()] = bytes;
  }
  return out;
}

std::vector<std::string> folders_in(const std::string& dir) {
  std::vector<std::string> names;
  if (fs::is_directory(dir))
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

// A desk that stays: the real clock paces its keys, so it lives for a minute.
class LiveDesk {
 public:
  explicit LiveDesk(const std::string& install) {
    pid_ = ::fork();
    if (pid_ == 0) {
      const std::string program = bin_path("storedoc");
      ::execl(program.c_str(), program.c_str(), "--dir", install.c_str(), "--headless", "--date", "2026-12-22",
              "--printer", "/dev/null", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~LiveDesk() { kill(); }
  LiveDesk(const LiveDesk&) = delete;
  LiveDesk& operator=(const LiveDesk&) = delete;
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_ = -1;
};

class DesksAtOnce : public ::testing::Test {
 protected:
  // An installation of the query tour (its printouts kept as PDF too), and
  // each desk's key script: the query tour for desks 0 and 2, the statistics
  // tour for 1 and 3, the saved names numbered by desk.
  void install(const std::string& name, const std::string& server = "") {
    const std::string dir = dir_.file(name);
    ASSERT_EQ(0, run_command(bin_path("storedoc-install") + " " + dir + " --tour query" +
                             (server.empty() ? "" : " --server " + server) + " >/dev/null 2>&1"));
    for (int desk = 0; desk < kDesks; ++desk) {
      std::string source = read_text(source_path(desk % 2 ? "data/tours/statistics.txt" : "data/tours/query.txt"));
      for (const char* saved : {u8"百货商场大单", u8"出库月度对比"})
        source = std::regex_replace(source, std::regex(std::string("type ") + saved),
                                    std::string("type ") + saved + std::to_string(desk));
      const std::string keys = dir_.file("desk" + std::to_string(desk) + ".txt");
      std::ofstream(keys, std::ios::binary) << source;
      ASSERT_EQ(0, run_command(bin_path("storedoc-keyscript") + " compile " + keys + " " + script(desk) +
                               " >/dev/null 2>&1"));
    }
  }
  std::string script(int desk) const { return dir_.file("desk" + std::to_string(desk) + ".TUR"); }
  // The command of one desk's run; its results, spool and PDF go to out/.
  std::string desk_command(const std::string& install, int desk, const std::string& out) const {
    return bin_path("storedoc") + " --dir " + dir_.file(install) + kRun + " --script " + script(desk) + " --results " +
           out + "/results --printer " + out + "/PRINTER.PRN >/dev/null 2>" + out + ".said";
  }
  std::string out_dir(const std::string& run, int desk) const {
    return dir_.file(run + "-desk" + std::to_string(desk));
  }
  // Every desk alone, one after another.
  void run_alone(const std::string& install) {
    for (int desk = 0; desk < kDesks; ++desk) {
      const std::string out = out_dir("alone", desk);
      fs::create_directories(out);
      ASSERT_EQ(0, run_command(desk_command(install, desk, out))) << read_text(out + ".said");
    }
  }
  // The four desks at the same moment; each one's exit code.
  std::vector<int> run_together(const std::string& install) {
    std::string all = "(";
    for (int desk = 0; desk < kDesks; ++desk) {
      const std::string out = out_dir("together", desk);
      fs::create_directories(out);
      all += "(" + desk_command(install, desk, out) + "; echo $? >" + out + ".rc) & ";
    }
    run_command(all + "wait)");
    std::vector<int> codes;
    for (int desk = 0; desk < kDesks; ++desk) {
      const std::string rc = read_text(out_dir("together", desk) + ".rc");
      codes.push_back(rc.empty() ? -1 : std::stoi(rc));
    }
    return codes;
  }
  // The working folder a desk that starts makes, once it is there.
  std::string wait_for_folder(const std::string& install) {
    for (int i = 0; i < 200; ++i) {
      std::vector<std::string> names = folders_in(dir_.file(install) + "/WORK");
      for (const std::string& n : names)
        if (n.size() == 8) return n;
      ::usleep(50000);
    }
    return "";
  }
  void expect_the_same_as_alone() {
    for (int desk = 0; desk < kDesks; ++desk) {
      SCOPED_TRACE("desk " + std::to_string(desk));
      std::map<std::string, std::string> alone = outputs_of(out_dir("alone", desk));
      std::map<std::string, std::string> together = outputs_of(out_dir("together", desk));
      EXPECT_TRUE(alone.count("PRINTER.PRN") && alone.count("PRINTER.PDF"));
      EXPECT_TRUE(alone.count(desk % 2 ? "results/statistics-0000.csv" : "results/query-0000.csv"));
      for (const auto& [name, bytes] : alone) {
        auto it = together.find(name);
        EXPECT_TRUE(it != together.end() && it->second == bytes) << name << " differs from the desk's run alone";
      }
      EXPECT_EQ(alone.size(), together.size());
    }
  }
  TempDir dir_;
};

TEST_F(DesksAtOnce, FourDesksOnSharedFilesGetTheirOwnResults) {
  install("alone");
  run_alone("alone");
  install("shared");
  LiveDesk live(dir_.file("shared"));
  const std::string live_folder = wait_for_folder("shared");
  ASSERT_FALSE(live_folder.empty());
  EXPECT_EQ(std::vector<int>(kDesks, 0), run_together("shared"));
  expect_the_same_as_alone();
  // The live desk's folder stayed through four starts; the desks' own are gone.
  EXPECT_EQ(std::vector<std::string>{live_folder}, folders_in(dir_.file("shared/WORK")));
  live.kill();
  EXPECT_TRUE(fs::is_directory(dir_.file("shared/WORK/" + live_folder)));
  fs::create_directories(out_dir("after", 0));
  ASSERT_EQ(0, run_command(desk_command("shared", 0, out_dir("after", 0))));
  EXPECT_TRUE(folders_in(dir_.file("shared/WORK")).empty());
}

TEST_F(DesksAtOnce, FourDesksOnTheServerGetTheirOwnResults) {
  if (!test_server_url()) GTEST_SKIP() << "no test server (scripts/test-server.sh start, then its env)";
  TestDatabase alone_db, shared_db;
  ASSERT_TRUE(alone_db.ok()) << alone_db.why();
  ASSERT_TRUE(shared_db.ok()) << shared_db.why();
  install("alone", alone_db.url());
  run_alone("alone");
  install("shared", shared_db.url());
  LiveDesk live(dir_.file("shared"));
  const std::string live_folder = wait_for_folder("shared");
  ASSERT_FALSE(live_folder.empty());
  // The live desk's place on the server, as its first result table makes it,
  // once the desk holds its lock.
  const std::string held =
      "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND classid = 1397048139 AND objsubid = 2 AND "
      "objid::bigint = x'" +
      live_folder + "'::bigint";
  for (int i = 0; i < 200 && shared_db.query(held) != "1"; ++i) ::usleep(50000);
  ASSERT_EQ("1", shared_db.query(held));
  ASSERT_EQ("", shared_db.query("CREATE SCHEMA \"DESK_" + live_folder + "\""));
  const std::string desks = "SELECT string_agg(nspname, ',') FROM pg_namespace WHERE nspname LIKE 'DESK%'";
  EXPECT_EQ(std::vector<int>(kDesks, 0), run_together("shared"));
  expect_the_same_as_alone();
  EXPECT_EQ("DESK_" + live_folder, shared_db.query(desks));
  live.kill();
  fs::create_directories(out_dir("after", 0));
  ASSERT_EQ(0, run_command(desk_command("shared", 0, out_dir("after", 0))));
  EXPECT_EQ("", shared_db.query(desks));
  EXPECT_TRUE(folders_in(dir_.file("shared/WORK")).empty());
}

}  // namespace
