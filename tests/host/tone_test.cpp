// The speaker's audio output on a machine that may have no sound card: at
// most the program's own one-line note reaches the terminal, none of the
// sound library's.
#include "platform/host/tone.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

TEST(ToneOutputTest, NoSoundCardGivesOneLineAtMost) {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW);
  if (!alsa) GTEST_SKIP() << "no ALSA library here";
  dlclose(alsa);
  char dir[] = "/tmp/storedoc-tone-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(dir));
  const std::string said = std::string(dir) + "/stderr.txt";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    int fd = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || dup2(fd, 2) < 0) _exit(2);
    { auto tone = ToneOutput::open(); }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream in(said);
  std::stringstream text;
  text << in.rdbuf();
  const std::string lines = text.str();
  EXPECT_EQ(std::string::npos, lines.find("ALSA lib")) << lines;
  size_t count = 0;
  for (char c : lines) count += c == '\n';
  EXPECT_LE(count, 1u) << lines;
  unlink(said.c_str());
  rmdir(dir);
}

}  // namespace
