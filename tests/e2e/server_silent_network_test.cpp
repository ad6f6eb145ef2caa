// The network between a desk and its server goes silent for a minute (a Wi-Fi
// gone, a cable pulled: every packet dropped, no reset reaching either side).
// The test has a network namespace of its own, in which a cluster of its own
// and the desk run; nftables drops the packets of the server's port. The desk
// shows the lost server within about ten seconds instead of freezing, the form
// comes back with the note, and once the network is back Esc and "y" store it
// whole, once.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tests/e2e/own_cluster.h"
#include "tests/e2e/stock_support.h"
#include "tests/support/test_database.h"

namespace {

// The calling thread in a network namespace of its own (only the loopback
// device, brought up) from construction; back in the one it came from when the
// holder goes. Programs it starts meanwhile live in the new one.
class OwnNetwork {
 public:
  OwnNetwork() {
    home_ = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    if (home_ < 0 || unshare(CLONE_NEWNET) != 0) {
      why_ = std::string("no network namespace of our own (it needs root): ") + std::strerror(errno);
      return;
    }
    entered_ = true;
    if (run_command("ip link set lo up") != 0) why_ = "the loopback device does not come up";
  }
  ~OwnNetwork() {
    if (entered_) (void)setns(home_, CLONE_NEWNET);
    if (home_ >= 0) ::close(home_);
  }
  OwnNetwork(const OwnNetwork&) = delete;
  OwnNetwork& operator=(const OwnNetwork&) = delete;
  bool ok() const { return entered_ && why_.empty(); }
  const std::string& why() const { return why_; }

 private:
  int home_ = -1;
  bool entered_ = false;
  std::string why_;
};

std::string port_of(const std::string& url) {
  size_t at = url.rfind('@'), colon = url.find(':', at == std::string::npos ? 0 : at), slash = url.find('/', colon);
  return colon == std::string::npos ? "" : url.substr(colon + 1, slash - colon - 1);
}

// Drops every packet to and from the port, in both directions, until undone.
bool drop_port(const std::string& port) {
  return run_command(
             "nft add table inet silence && nft add chain inet silence out "
             "'{ type filter hook output priority 0 ; }' && nft add rule inet silence out tcp dport " +
             port + " drop && nft add rule inet silence out tcp sport " + port + " drop") == 0;
}
bool undrop() { return run_command("nft delete table inet silence") == 0; }

TEST(ServerSilentNetwork, TheDeskSaysSoWithinSecondsAndStoresTheNoteOnceTheNetworkIsBack) {
#if defined(__SANITIZE_ADDRESS__)
  // The seconds until the box are the point; the sanitizer build's are not the program's.
  GTEST_SKIP() << "a timed whole program: run in the normal build";
#endif
  if (!test_server_url()) GTEST_SKIP() << "no test server (scripts/test-server.sh start)";
  if (run_command("command -v nft >/dev/null 2>&1") != 0) GTEST_SKIP() << "nft is not installed (Debian nftables)";
  TempDir dir;
  OwnNetwork network;
  if (!network.ok()) GTEST_SKIP() << network.why();
  {
    OwnCluster cluster(dir.path());
    ASSERT_TRUE(cluster.ok()) << cluster.why();
    ScopedEnv passfile("PGPASSFILE", cluster.passfile());
    const std::string port = port_of(cluster.url());
    ASSERT_FALSE(port.empty()) << cluster.url();
    const std::string install = dir.file("inst");
    ASSERT_EQ(0,
              run_command(bin_path("storedoc-install") + " " + install + " --server " + cluster.url() + " >/dev/null"));
    auto stock = [&]() {
      const std::string file = dir.file("store.csv");
      if (run_command(bin_path("storedoc-table") + " export " + install + "/DATA/STORE " + file) != 0) return -1.0;
      const std::string text = read_text(file);
      size_t at = text.find("\nWJ0003,");
      if (at == std::string::npos) return -1.0;
      // STOCKNUM is the 21st field.
      size_t p = at + 1;
      for (int i = 0; i < 20 && p != std::string::npos; ++i) p = text.find(',', p) + 1;
      return std::atof(text.c_str() + p);
    };
    const double before = stock();
    ASSERT_GE(before, 0);
    // Keys 0..17 type and save the note (16 is Esc, 17 "y"); 18 closes the
    // error box; then the form again, Esc and "y" store it, and the desk leaves.
    const std::string keys =
        "keys '1' '1'\ntype A01\nkeys Down\ntype WJ0003\nkeys Down\ntype 2\nkeys Down\ntype 1\n"
        "keys Esc 'y' Enter Esc 'y' '7' '4'\n";
    const std::string source = dir.file("keys.txt");
    std::ofstream(source, std::ios::binary) << keys;
    ASSERT_EQ(0, run_command(bin_path("storedoc-keyscript") + " compile " + source + " " + install +
                             "/STOREDOC.TUR >/dev/null"));
    const std::string shots = dir.file("shots");
    // On the real clock: keys come at the demonstration's pace.
    ProgramInBackground desk(bin_path("storedoc") + " --dir " + install +
                             " --headless --date 2026-12-22 "
                             "--stop-after-script --screenshots " +
                             shots + " >" + dir.file("desk.txt") + " 2>&1");
    ASSERT_TRUE(wait_for_file(shots + "/key-0016.png", 60));
    ASSERT_TRUE(drop_port(port));
    const double dropped = seconds_now();
    // The error box reads key 18: the store met the silent network and gave up.
    const bool boxed = wait_for_file(shots + "/key-0018.png", 30);
    const double said = seconds_now() - dropped;
    EXPECT_TRUE(boxed) << "the desk froze";
    EXPECT_LT(said, 12.0);
    // The clerk waits at the form until the network is back, a minute after it went.
    if (boxed) {
      EXPECT_EQ(0, kill(desk.pid(), SIGSTOP));
    }
    const double left = 60 - (seconds_now() - dropped);
    if (left > 0) usleep(static_cast<useconds_t>(left * 1e6));
    EXPECT_TRUE(undrop());
    if (boxed) {
      EXPECT_EQ(0, kill(desk.pid(), SIGCONT));
    }
    EXPECT_EQ(0, desk.wait()) << read_text(dir.file("desk.txt"));
    std::printf("the lost server shown %.1f s after the network went silent\n", said);
    EXPECT_EQ(before + 1, stock());
    EXPECT_EQ(0, run_command(bin_path("storedoc-table") + " check " + install + " 2026-12-22 >" +
                             dir.file("check.txt") + " 2>&1"))
        << read_text(dir.file("check.txt"));
  }
}

}  // namespace
