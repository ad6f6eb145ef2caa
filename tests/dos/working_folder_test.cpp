// The working folder of a running program: made at its start, its own, removed
// at its end; a start removes the folders of programs that are gone and never
// one whose program lives. Other programs are forked processes here.
#include "platform/dos/working_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/fixture.h"

namespace {

namespace fs = std::filesystem;

// Another program: a child process that opens its working folder in dir and
// tells its path through a pipe; it lives until killed, or ends at once
// without removing its folder (as a program killed in the middle does).
class OtherProgram {
 public:
  OtherProgram(const std::string& dir, bool stays) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      std::string error;
      std::string told = working_folder_open(dir, &error) ? working_folder() : "";
      told += "\n";
      (void)!::write(fds[1], told.data(), told.size());
      ::close(fds[1]);
      if (stays)
        for (;;) ::pause();
      ::_exit(0);  // no removal: gone as a killed program goes
    }
    ::close(fds[1]);
    char buffer[64];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) {
      folder_.append(buffer, static_cast<size_t>(n));
      if (folder_.find('\n') != std::string::npos) break;
    }
    ::close(fds[0]);
    if (!folder_.empty()) folder_.pop_back();
    if (!stays) end();
  }
  ~OtherProgram() { end(); }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;
  // Killed: its lock goes with it.
  void end() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  const std::string& folder() const { return folder_; }

 private:
  pid_t pid_ = 0;
  std::string folder_;
};

class WorkingFolder : public ::testing::Test {
 protected:
  void TearDown() override { working_folder_close(); }
  std::string in_installation(const std::string& relative) { return dir_.path() + "/" + relative; }
  TempDir dir_;
};

TEST_F(WorkingFolder, IsMadeForTheOwnerAndRemovedWithItsFilesAtTheEnd) {
  std::string error;
  ASSERT_TRUE(working_folder_open(dir_.path(), &error)) << error;
  const std::string folder = working_folder();
  EXPECT_EQ(0u, folder.rfind("WORK/", 0));
  EXPECT_EQ('/', folder.back());
  EXPECT_NE(0u, working_folder_token());
  struct stat st;
  ASSERT_EQ(0, ::stat(in_installation(folder).c_str(), &st));
  EXPECT_EQ(0700u, st.st_mode & 07777);
  std::ofstream(in_installation(folder + "REPORT_0.FIL")) << "a report";
  working_folder_close();
  EXPECT_FALSE(fs::exists(in_installation(folder)));
  EXPECT_STREQ("", working_folder());
  EXPECT_EQ(0u, working_folder_token());
}

TEST_F(WorkingFolder, EachProgramHasAFolderOfItsOwn) {
  OtherProgram other(dir_.path(), true);
  ASSERT_FALSE(other.folder().empty());
  std::string error;
  ASSERT_TRUE(working_folder_open(dir_.path(), &error)) << error;
  EXPECT_NE(other.folder(), working_folder());
  EXPECT_TRUE(fs::is_directory(in_installation(other.folder())));
}

TEST_F(WorkingFolder, AStartRemovesTheFoldersOfProgramsGoneAndKeepsTheLiveOnes) {
  OtherProgram live(dir_.path(), true);
  OtherProgram gone(dir_.path(), false);
  ASSERT_FALSE(gone.folder().empty());
  ASSERT_FALSE(live.folder().empty());
  std::ofstream(in_installation(gone.folder() + "TMPTABLE.DB")) << "left behind";
  std::ofstream(in_installation(live.folder() + "TMPTABLE.DB")) << "in use";
  ASSERT_TRUE(fs::exists(in_installation(gone.folder())));
  std::string error;
  ASSERT_TRUE(working_folder_open(dir_.path(), &error)) << error;
  EXPECT_FALSE(fs::exists(in_installation(gone.folder())));
  EXPECT_TRUE(fs::exists(in_installation(live.folder() + "TMPTABLE.DB")));
  // Once the live one is killed, the next start removes its folder too.
  live.end();
  EXPECT_TRUE(fs::exists(in_installation(live.folder())));
  EXPECT_EQ(1, working_folders_clean(dir_.path()));
  EXPECT_FALSE(fs::exists(in_installation(live.folder())));
  EXPECT_TRUE(fs::is_directory(in_installation(working_folder())));
}

TEST_F(WorkingFolder, FollowsAnInstallationSharedWithItsGroup) {
  ASSERT_EQ(0, ::chmod(dir_.path().c_str(), 02770));
  std::string error;
  ASSERT_TRUE(working_folder_open(dir_.path(), &error)) << error;
  struct stat st;
  ASSERT_EQ(0, ::stat(in_installation("WORK").c_str(), &st));
  EXPECT_EQ(02770u, st.st_mode & 07777);
  ASSERT_EQ(0, ::stat(in_installation(working_folder()).c_str(), &st));
  EXPECT_EQ(02770u, st.st_mode & 07777);
}

TEST_F(WorkingFolder, AnInstallationWhereNothingCanBeMadeIsSaid) {
  std::string error;
  EXPECT_FALSE(working_folder_open(dir_.file("missing"), &error));
  EXPECT_NE(std::string::npos, error.find("missing")) << error;
  EXPECT_STREQ("", working_folder());
}

}  // namespace
