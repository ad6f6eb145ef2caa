// Whole runs of the program on a fresh installation, headless, with the virtual clock.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/fixture.h"

namespace {

class TourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_ = dir_.file("inst");
    ASSERT_EQ(0, run_command(bin_path("storedoc-install") + " " + install_ + " --tour menus >/dev/null"));
  }
  int run_program(const std::string& options) {
    int code = run_command(bin_path("storedoc") + " --dir " + install_ +
                           " --headless --virtual-clock --date 2026-12-22 " + options + " 2>" +
                           dir_.file("stderr.txt"));
    std::vector<uint8_t> err = read_file_bytes(dir_.file("stderr.txt"));
    last_stderr_.assign(err.begin(), err.end());
    return code;
  }
  std::string last_stderr_;
  TempDir dir_;
  std::string install_;
};

// Sum of the frame delays of a GIF in milliseconds, and its frame count.
bool gif_timing(const std::string& path, long* total_ms, int* frames) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return false;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return false;
  }
  *frames = gif->ImageCount;
  *total_ms = 0;
  for (int i = 0; i < gif->ImageCount; ++i) {
    GraphicsControlBlock gcb;
    if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) *total_ms += gcb.DelayTime * 10L;
  }
  DGifCloseFile(gif, &error);
  return true;
}

TEST_F(TourTest, MenuTourLeavesThroughTheLeaveItemWithExitCodeZero) {
  std::string gif = dir_.file("run.gif"), png = dir_.file("last.png");
  EXPECT_EQ(0, run_program("--stop-after-script --record " + gif + " --screenshot " + png));
  long total = 0;
  int frames = 0;
  ASSERT_TRUE(gif_timing(gif, &total, &frames));
  EXPECT_GT(frames, 50);
  // The tour's keys and captions, counted from the script: 400 ms a key, 5 s a caption.
  std::vector<uint8_t> script = read_file_bytes(install_ + "/STOREDOC.TUR");
  long keys = 0, captions = 0;
  for (size_t i = 0; i < script.size();) {
    if (script[i] == 0x9E) {
      ++captions;
      while (i < script.size() && script[i] != 0x9F) ++i;
    }
    i += (i + 1 < script.size() && script[i + 1] == 0x0A) ? 3 : 2;
    ++keys;
  }
  EXPECT_NEAR(keys * 400 + captions * 5000, total, 100);
  EXPECT_FALSE(read_file_bytes(png).empty());
}

// The waits of the tour (minutes of them) cost nothing; what is left is the work
// itself, several times slower in the sanitizer build.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kTourCpuSeconds = 3.0;
#else
constexpr double kTourCpuSeconds = 1.0;
#endif

TEST_F(TourTest, HeadlessRunWithTheVirtualClockIsFast) {
  rusage before{}, after{};
  getrusage(RUSAGE_CHILDREN, &before);
  EXPECT_EQ(0, run_program("--stop-after-script"));
  getrusage(RUSAGE_CHILDREN, &after);
  double cpu = (after.ru_utime.tv_sec - before.ru_utime.tv_sec) +
               (after.ru_utime.tv_usec - before.ru_utime.tv_usec) / 1e6 +
               (after.ru_stime.tv_sec - before.ru_stime.tv_sec) +
               (after.ru_stime.tv_usec - before.ru_stime.tv_usec) / 1e6;
  EXPECT_LT(cpu, kTourCpuSeconds);
}

TEST_F(TourTest, BadInputNeverCrashesOrHangs) {
  // No script: keys of value 0, the run ends once the script is used up.
  std::remove((install_ + "/STOREDOC.TUR").c_str());
  EXPECT_EQ(3, run_program("--stop-after-script"));
  // A headless run without the option still ends by itself.
  EXPECT_EQ(3, run_program(""));
  // A short script and a garbage script.
  ASSERT_TRUE(write_file(install_ + "/STOREDOC.TUR", {0x9E}));
  EXPECT_EQ(3, run_program("--stop-after-script"));
  std::vector<uint8_t> garbage;
  uint32_t x = 12345;
  for (int i = 0; i < 2047; ++i) {
    x = x * 1103515245u + 12345u;
    garbage.push_back(static_cast<uint8_t>(x >> 16));
  }
  ASSERT_TRUE(write_file(install_ + "/STOREDOC.TUR", garbage));
  int code = run_program("--stop-after-script");
  EXPECT_TRUE(code == 0 || code == 3) << code << last_stderr_;
  // No glyph file: the Chinese texts are blank, the program still runs.
  std::string shot = dir_.file("nodot.png");
  std::remove((install_ + "/DOT").c_str());
  ASSERT_EQ(0, run_command(bin_path("storedoc-keyscript") + " compile " + source_path("data/tours/menus.txt") + " " +
                           install_ + "/STOREDOC.TUR 2>/dev/null"));
  EXPECT_EQ(0, run_program("--stop-after-script --screenshot " + shot)) << last_stderr_;
  EXPECT_NE(std::string::npos, last_stderr_.find("/DOT is missing")) << last_stderr_;
}

TEST_F(TourTest, KeyScriptCompilerWritesTheReplayFormatAndRefusesBadSources) {
  auto compile = [&](const std::string& source, std::vector<uint8_t>* bytes) {
    std::vector<uint8_t> text(source.begin(), source.end());
    if (!write_file(dir_.file("t.txt"), text)) return -1;
    int code = run_command(bin_path("storedoc-keyscript") + " compile " + dir_.file("t.txt") + " " +
                           dir_.file("t.tur") + " 2>/dev/null");
    *bytes = read_file_bytes(dir_.file("t.tur"));
    return code;
  };
  std::vector<uint8_t> bytes;
  // A line feed in the high byte is doubled; a caption of 14 letters and a character that would
  // straddle the 30-byte line gets a blank first; text keys are GB2312 pairs.
  // The source is UTF-8, as the tool reads it.
  const char* source = reinterpret_cast<const char*>(
      u8"# c\nkeys 0x0A41 Enter\ncaption ABCDEFGHIJKLMNOPQRSTUVWXYZABC入\ntype A入\n");
  ASSERT_EQ(0, compile(source, &bytes));
  std::vector<uint8_t> want = {0x41, 0x0A, 0x0A, 0x0D, 0x00, 0x9E, 32};
  for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZABC ")) want.push_back(static_cast<uint8_t>(c));
  want.insert(want.end(), {0xC8, 0xEB, 0x9F, 0x00, 0x41, 0x00, 0xC8, 0xEB});
  EXPECT_EQ(want, bytes);
  EXPECT_NE(0, compile("keys Nowhere\n", &bytes));
  EXPECT_NE(0, compile("caption " + std::string(210, 'x') + "\n", &bytes));  // more than the box shows
  std::string many = "keys";
  for (int i = 0; i < 1024; ++i) many += " Down";
  EXPECT_NE(0, compile(many + "\n", &bytes));  // 2048 bytes: past what the program reads
}

TEST_F(TourTest, InteractiveRunTakesEveryKeyFromTheKeyboardWithoutPause) {
  // The operator keys stand for the person at the keyboard: '7' opens the accessories, '4' leaves.
  std::string keys = dir_.file("keys");
  ASSERT_TRUE(write_file(keys, {'7', 0, '4', 0}));
  std::string gif = dir_.file("kb.gif");
  EXPECT_EQ(0, run_program("--keyboard --operator-keys " + keys + " --record " + gif));
  long total = -1;
  int frames = 0;
  ASSERT_TRUE(gif_timing(gif, &total, &frames));
  EXPECT_EQ(0, total);  // no 400 ms pauses, no captions
  // Without operator keys the keyboard service answers Esc: the run ends at the bar.
  EXPECT_EQ(0, run_program("--keyboard"));
}

TEST_F(TourTest, BadHostOptionsAreRefused) {
  EXPECT_EQ(2, run_program("--date 2026-13-01"));
  EXPECT_EQ(2, run_program("--date 2026-02-29"));  // no such day
  EXPECT_EQ(2, run_program("--date 2026-06-31"));
  EXPECT_EQ(2, run_program("--scale 2x"));
  EXPECT_EQ(2, run_command(bin_path("storedoc") + " --no-such-option 2>/dev/null"));
  EXPECT_EQ(0, run_command(bin_path("storedoc") + " --help >/dev/null"));
}

}  // namespace
