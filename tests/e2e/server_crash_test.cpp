// The server goes down in the middle of a note: a throwaway cluster of the
// test's own is stopped at once (as a power cut would stop it) while the
// program's note waits for the goods' stock record, then started again. Nothing
// of the note is stored, the program shows the lost server in its error box,
// the form comes back with the note, and once the server is back Esc and "y"
// store it whole, once; the next note too.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/engine/engine_codes.h"
#include "platform/engine/server/pg_link.h"
#include "tests/e2e/own_cluster.h"
#include "tests/e2e/stock_support.h"
#include "tests/support/test_database.h"

namespace {

class ServerCrash : public StockRun {
 protected:
  void SetUp() override {
    // The server tests run where a test server runs; this one makes its own.
    if (!test_server_url()) GTEST_SKIP() << "no test server (scripts/test-server.sh start)";
  }
};

// Whether a connection of the database waits for a lock.
bool someone_waits(const std::string& url) {
  PgLink watch;
  PgResult r;
  return watch.open(url, 1000) == 0 &&
         watch.exec(
             "SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND datname = "
             "current_database()",
             {}, &r, kEngineFileBusy) == 0 &&
         r.rows() == 1 && r.text(0, 0) != "0";
}

TEST_F(ServerCrash, NoteCutByTheServerStoppingComesBackAndIsStoredOnce) {
  OwnCluster cluster(dir_.path());
  ASSERT_TRUE(cluster.ok()) << cluster.why();
  ScopedEnv passfile("PGPASSFILE", cluster.passfile());
  install_ = dir_.file("inst");
  ASSERT_EQ(0,
            run_command(bin_path("storedoc-install") + " " + install_ + " --server " + cluster.url() + " >/dev/null"));
  const double before = number(find("STORE", "WJ0003"), "STOCKNUM");
  // The first note meets the stopped server: its error box takes Enter and the
  // form comes back. The cursor keys in its first field give the server time
  // to come back (the keys come at the demonstration's pace, on the real
  // clock); then Esc and "y" store the note, then the second note.
  std::string keys = note_keys('1', "A01", "WJ0003", "2", "1") + "keys Enter\n";
  for (int i = 0; i < 8; ++i) keys += "keys Right Left\n";
  keys += "keys Esc 'y'\n" + note_keys('1', "A02", "WJ0003", "2", "1") + "keys '7' '4'\n";
  std::string file = dir_.file("keys.txt");
  std::ofstream(file, std::ios::binary) << keys;
  ASSERT_EQ(0, run_command(bin_path("storedoc-keyscript") + " compile " + file + " " + install_ +
                           "/STOREDOC.TUR >/dev/null"));

  PgLink holder;
  PgResult held;
  ASSERT_EQ(0, holder.open(cluster.url(), 1000)) << holder.last_error();
  ASSERT_EQ(0, holder.exec("BEGIN", kEngineTableBusy));
  ASSERT_EQ(0, holder.exec("SELECT 1 FROM \"DATA\".\"STORE\" WHERE \"f1\" = $1 FOR UPDATE", {PgParam::bytes("WJ0003")},
                           &held, kEngineTableBusy));
  const std::string program = bin_path("storedoc"), said = dir_.file("said.txt");
  pid_t pid = fork();
  if (pid == 0) {
    int out = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    execl(program.c_str(), program.c_str(), "--dir", install_.c_str(), "--headless", "--date", "2026-12-22",
          "--stop-after-script", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  // The note waits for the stock record: now the server stops, and comes back.
  const double started = seconds_now();
  bool waited = false;
  while (!waited && seconds_now() - started < 60) {
    waited = someone_waits(cluster.url());
    if (!waited) usleep(10000);
  }
  EXPECT_TRUE(waited) << "the note never waited for the stock record";
  const double seen = seconds_now();
  EXPECT_TRUE(cluster.crash());
  // Well inside the program's busy timeout (3 s): the server went down while
  // the note still waited, so what it met was the lost server, not the lock.
  EXPECT_LT(seconds_now() - seen, 2.0);
  holder.close();
  EXPECT_TRUE(cluster.restart());
  // The program goes on and leaves; it never waits for ever.
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (seconds_now() - started > 180) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "the program did not end";
      break;
    }
    usleep(50000);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ": " << read_text(said);
  // The cut note was stored once on its second try, the next one whole.
  EXPECT_FALSE(find("INCOSTOR", "A01").empty());
  EXPECT_FALSE(find("INCOSTOR", "A02").empty());
  EXPECT_EQ(before + 2, number(find("STORE", "WJ0003"), "STOCKNUM"));
  EXPECT_EQ(0, run_command(bin_path("storedoc-table") + " check " + install_ + " 2026-12-22 >" +
                           dir_.file("check.txt") + " 2>&1"))
      << read_text(dir_.file("check.txt"));
}

}  // namespace
