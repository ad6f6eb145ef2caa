/*
 * Checks the login delay that grows with failures, the password file and the command line built
 * for a desk process. The three parts are tested apart from each other. The throttle is handed its
 * time as an argument, so the test never sleeps, while the password test uses real files in a
 * temporary directory made before it and removed after it.
 */
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "web/desk_process.h"
#include "web/login_throttle.h"
#include "web/password_file.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;

TEST(LoginThrottle, EachFailureDoublesTheWaitPerUserAndPerAddress) {
  LoginThrottle t;
  // One fixed instant is used throughout, so the expected delays are exact.
  const auto now = LoginThrottle::Clock::now();
  EXPECT_EQ(t.delay("ann", "10.0.0.1", now), milliseconds(0));
  t.failed("ann", "10.0.0.1", now);
  EXPECT_EQ(t.delay("ann", "10.0.0.9", now), milliseconds(1000));  // the user, from anywhere
  EXPECT_EQ(t.delay("bob", "10.0.0.1", now), milliseconds(1000));  // the address, for anyone
  EXPECT_EQ(t.delay("bob", "10.0.0.9", now), milliseconds(0));
  t.failed("ann", "10.0.0.1", now);
  EXPECT_EQ(t.delay("ann", "10.0.0.1", now), milliseconds(2000));
  // These make 22 failures in a row. Doubling from one second would be far past a minute by now,
  // so this pins the ceiling of 60 seconds.
  for (int i = 0; i < 20; ++i) t.failed("ann", "10.0.0.1", now);
  EXPECT_EQ(t.delay("ann", "10.0.0.1", now), milliseconds(60000));
  // A good login clears the user's count, not the address's.
  t.succeeded("ann");
  EXPECT_EQ(t.delay("ann", "10.0.0.9", now), milliseconds(0));
  EXPECT_EQ(t.delay("ann", "10.0.0.1", now), milliseconds(60000));
  // Forgotten a quarter of an hour after the last failure.
  EXPECT_EQ(t.delay("ann", "10.0.0.1", now + minutes(16)), milliseconds(0));
}

class PasswordFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure.
    ASSERT_GE(sodium_init(), 0);
    std::string pattern = (std::filesystem::temp_directory_path() / "web-desk-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs a writable string that ends in them.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // Only the path is set. The file does not exist yet, and the first load has to accept that.
    path_ = dir_ + "/WEBPASS";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_, path_;
};

TEST_F(PasswordFileTest, HashesAreArgon2idInAPrivateFileAndVerifyAfterReading) {
  PasswordFile file;
  std::string error;
  ASSERT_TRUE(file.load(path_, &error)) << error;  // none yet: empty
  ASSERT_TRUE(file.set(u8"周国庆", "right one", &error)) << error;
  ASSERT_TRUE(file.set("ann", "other", &error)) << error;
  ASSERT_TRUE(file.save(path_, &error)) << error;
  struct stat st;
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream in(path_);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("right one"), std::string::npos);
  EXPECT_NE(text.find(std::string(u8"周国庆") + "\t$argon2id$"), std::string::npos);

  // A fresh object knows only what it reads from the disk, so the checks below prove the round
  // trip.
  PasswordFile again;
  ASSERT_TRUE(again.load(path_, &error)) << error;
  EXPECT_TRUE(again.verify(u8"周国庆", "right one"));
  // A password cut short by one character must fail, and so must another user's valid password.
  EXPECT_FALSE(again.verify(u8"周国庆", "right on"));
  EXPECT_FALSE(again.verify(u8"周国庆", "other"));
  EXPECT_TRUE(again.verify("ann", "other"));
  EXPECT_FALSE(again.verify("nobody", "other"));
  // A tab separates name from hash in the file, so a name containing one is refused.
  EXPECT_FALSE(again.set("a\tb", "x", &error));
}

TEST(DeskArguments, OnlyTheServersOwnSettingsAndTheRight) {
  DeskSetup setup{"/opt/bin/storedoc", "/srv/stock", "postgresql://stock@db:5432/stock", "/var/tmp", "2026-12-22"};
  // Vectors compare element by element, so the order of the options is pinned as well as their
  // values.
  const std::vector<std::string> expected = {"/opt/bin/storedoc",
                                             "--dir",
                                             "/srv/stock",
                                             "--keyboard",
                                             "--desk-fd",
                                             "3",
                                             "--desk-right",
                                             "query",
                                             "--results",
                                             "/var/tmp/desk-1/results",
                                             "--printer",
                                             "/var/tmp/desk-1/printer.spool",
                                             "--server",
                                             "postgresql://stock@db:5432/stock",
                                             "--date",
                                             "2026-12-22"};
  // The results and printer paths are built from the desk directory given here, not from the
  // setup's own "/var/tmp".
  EXPECT_EQ(desk_arguments(setup, "query", "/var/tmp/desk-1"), expected);
}

}  // namespace
