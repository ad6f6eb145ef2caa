#include "platform/dos/program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "tests/support/fixture.h"

namespace {

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[PATH_MAX];
    old_cwd_ = getcwd(cwd, sizeof cwd) ? cwd : ".";
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    ASSERT_EQ(0, chdir(dir_.path().c_str()));
    ASSERT_EQ(0, mkdir(dir_.file("bin").c_str(), 0755));
    setenv("PATH", ("/nowhere:" + dir_.file("bin")).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    if (chdir(old_cwd_.c_str()) != 0) ADD_FAILURE() << old_cwd_;
  }
  // A small program: it leaves a mark file and ends with the given status.
  void program(const std::string& path, int status, mode_t mode = 0755) {
    std::string text = "#!/bin/sh\n: > '" + dir_.file("ran") + "'\nexit " + std::to_string(status) + "\n";
    ASSERT_TRUE(write_file(path, std::vector<uint8_t>(text.begin(), text.end())));
    ASSERT_EQ(0, chmod(path.c_str(), mode));
  }
  bool ran() const { return access(dir_.file("ran").c_str(), F_OK) == 0; }

  TempDir dir_;
  std::string old_cwd_, old_path_;
};

int g_builtin_runs = 0;

TEST_F(ProgramTest, BuiltInProgramsRunByNameInAnyCase) {
  g_builtin_runs = 0;
  dos_register_program("tool.com", [] { ++g_builtin_runs; });
  EXPECT_EQ(0, dos_run_program("TOOL.COM"));
  EXPECT_EQ(0, dos_run_program("tool.com"));
  EXPECT_EQ(2, g_builtin_runs);
  dos_register_program("tool.com", nullptr);
  EXPECT_EQ(-1, dos_run_program("tool.com"));
  EXPECT_EQ(2, g_builtin_runs);
}

TEST_F(ProgramTest, OtherProgramsAreFoundInTheCurrentDirectoryThenAlongPath) {
  program(dir_.file("bin/sum.com"), 7);
  EXPECT_EQ(7, dos_run_program("sum.com"));
  EXPECT_TRUE(ran());
  program(dir_.file("sum.com"), 3);  // the current directory comes first
  EXPECT_EQ(3, dos_run_program("sum.com"));
  EXPECT_EQ(-1, dos_run_program("none.com"));
}

TEST_F(ProgramTest, NamesCannotRunCommandsOrReachOtherDirectories) {
  program(dir_.file("bin/sum.com"), 0);
  const char* names[] = {"sum.com; touch pwned",
                         "$(touch pwned)",
                         "`touch pwned`",
                         "bin/sum.com",
                         "../sum.com",
                         "C:\\bin\\sum.com",
                         "",
                         ".."};
  for (const char* name : names) EXPECT_EQ(-1, dos_run_program(name)) << name;
  EXPECT_FALSE(ran());
  EXPECT_NE(0, access(dir_.file("pwned").c_str(), F_OK));
  EXPECT_EQ(-1, dos_run_program(nullptr));
}

TEST_F(ProgramTest, FileThatIsNotExecutableIsNotStarted) {
  program(dir_.file("bin/text.com"), 0, 0644);
  EXPECT_EQ(-1, dos_run_program("text.com"));
  EXPECT_FALSE(ran());
}

}  // namespace
