// The window is real: the host runs in a child process on a private Xvfb, and
// the test looks at what the X server shows and sends it keys.
#include <SDL.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/bios/cursor.h"
#include "platform/bios/keyboard.h"
#include "platform/host/host.h"
#include "platform/speaker/speaker.h"
#include "tests/host/vga_pattern.h"
#include "tests/host/x_display.h"

namespace {

constexpr uint8_t kCursorRow = 3, kCursorColumn = 10;

// The child: the host in a window, driven by one-letter commands on `control`,
// answering with lines on `report`.
[[noreturn]] void run_windowed_host(const std::string& display, const std::string& dir, int control, int report) {
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (chdir(dir.c_str()) != 0) _exit(2);
  vga_reset();
  pattern_draw();
  bios_cursor_set_shape(0x20, 0x0F);
  bios_cursor_move(kCursorRow, kCursorColumn);
  HostConfig config;
  config.headless = false;
  config.window_title = reinterpret_cast<const char*>(u8"库存管理");
  config.screenshot_folder = dir + "/started-here";  // not the current directory
  if (!host_start(config)) {
    dprintf(report, "failed\n");
    _exit(3);
  }
  uint64_t now = 0;
  for (int i = 0; i < 25; ++i) {  // let the window map and be exposed
    host_present(now += 20);
    SDL_Delay(20);
  }
  int x = 0, y = 0, factor = 0;
  host_window_image_position(&x, &y, &factor);
  dprintf(report, "%d %d %d %lu\n", x, y, factor, sdl_x11_window());
  for (;;) {
    pollfd p{control, POLLIN, 0};
    if (poll(&p, 1, 20) == 0) {
      host_present(now += 20);
      continue;
    }
    char command = 0;
    if (read(control, &command, 1) != 1) break;
    if (command == 'k') {
      const unsigned first = bios_read_key();
      const unsigned second = bios_read_key();
      dprintf(report, "%u %u\n", first, second);
    } else if (command == 'p') {
      int px = 0, py = 0, pf = 0;
      host_window_image_position(&px, &py, &pf);
      dprintf(report, "%d %d %d\n", px, py, pf);
    } else if (command == 't') {
      // A name typed through an input method, one of its characters outside
      // GB2312, then a character that has a GB2312 form.
      auto type = [](const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
        SDL_PushEvent(&e);
      };
      const uint64_t tones = speaker_tone_count();
      type(reinterpret_cast<const char*>(u8"张喆堃公司"));
      host_present(now += 20);
      SDL_Window* window = SDL_GetWindowFromID(1);
      const std::string hinted = window ? SDL_GetWindowTitle(window) : "";
      type(reinterpret_cast<const char*>(u8"入"));
      const unsigned key = bios_read_key();
      const std::string after = window ? SDL_GetWindowTitle(window) : "";
      dprintf(report, "%u %d %d %d\n", key, static_cast<int>(speaker_tone_count() - tones),
              hinted.find(reinterpret_cast<const char*>(u8"“喆”(U+5586)")) != std::string::npos ? 1 : 0,
              after == reinterpret_cast<const char*>(u8"库存管理") ? 1 : 0);
    } else if (command == 'q') {
      const unsigned key = bios_read_key();
      dprintf(report, "%u %d\n", key, host_quit_requested() ? 1 : 0);
    }
  }
  _exit(host_stop(now) ? 0 : 4);
}

bool read_line(int fd, std::string* line) {
  line->clear();
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, 20000) > 0) {
    char c;
    if (read(fd, &c, 1) != 1) return false;
    if (c == '\n') return true;
    line->push_back(c);
  }
  return false;
}

class HostWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string xvfb = find_program("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(find_program("xwd").empty()) << "xwd (x11-apps) is needed with Xvfb";
    ASSERT_TRUE(server_.start(xvfb, 1280, 1024));
    dir_ = make_temp_dir();
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(std::filesystem::create_directory(dir_ + "/started-here"));
    int to_child[2], from_child[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(from_child), 0);
    child_ = fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      close(to_child[1]);
      close(from_child[0]);
      run_windowed_host(server_.display(), dir_, to_child[0], from_child[1]);
    }
    close(to_child[0]);
    close(from_child[1]);
    control_ = to_child[1];
    report_ = from_child[0];
    std::string line;
    ASSERT_TRUE(read_line(report_, &line)) << "the windowed host did not start";
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %d %lu", &x_, &y_, &factor_, &window_), 4) << line;
  }
  void TearDown() override {
    if (control_ >= 0) close(control_);  // the child stops the host and ends
    if (child_ > 0) {
      int status = 0;
      waitpid(child_, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "host child status " << status;
    }
    if (report_ >= 0) close(report_);
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  // The child's picture (with its cursor) on the root window, its top-left pixel at (left, top).
  void expect_picture_at(int left, int top);
  std::string command(char c) {
    std::string line;
    EXPECT_EQ(write(control_, &c, 1), 1);
    EXPECT_TRUE(read_line(report_, &line));
    return line;
  }

  XvfbServer server_;
  std::string dir_;
  pid_t child_ = -1;
  int control_ = -1, report_ = -1;
  int x_ = 0, y_ = 0, factor_ = 0;
  unsigned long window_ = 0;
};

TEST_F(HostWindowTest, ShowsTheDisplayScaledWithTheCursorOnTop) {
  // 1280 x 1024 holds the image twice over, title bar allowance included.
  EXPECT_EQ(factor_, 2);
  expect_picture_at(x_, y_);
}

// The window manager is told the window's smallest size, the image at factor 1.
TEST_F(HostWindowTest, MinimumSizeReachesTheWindowManager) {
  XInput input;
  if (!input.open(server_.display())) GTEST_SKIP() << "libX11/libXtst not loadable";
  int width = 0, height = 0;
  ASSERT_TRUE(input.minimum_size(window_, &width, &height));
  EXPECT_EQ(width, kVgaWidth);
  EXPECT_EQ(height, kVgaHeight);
}

// Without a window manager, F11 there and back leaves the picture where it was.
TEST_F(HostWindowTest, FullscreenThereAndBackLeavesThePictureInPlace) {
  XInput input;
  if (!input.open(server_.display())) GTEST_SKIP() << "libX11/libXtst not loadable";
  ASSERT_TRUE(input.tap_key(XK_F11));
  usleep(500 * 1000);
  ASSERT_TRUE(input.tap_key(XK_F11));
  usleep(500 * 1000);
  int x = 0, y = 0, factor = 0;
  ASSERT_EQ(std::sscanf(command('p').c_str(), "%d %d %d", &x, &y, &factor), 3);
  EXPECT_EQ(factor, factor_);
  expect_picture_at(x, y);
}

void HostWindowTest::expect_picture_at(int left, int top) {
  RootImage root;
  ASSERT_TRUE(capture_root(server_.display(), dir_ + "/root.xwd", &root));
  ASSERT_GE(left, 0);
  ASSERT_GE(top, 0);
  ASSERT_LE(left + kVgaWidth * factor_, root.width);
  ASSERT_LE(top + kVgaHeight * factor_, root.height);
  vga_reset();
  pattern_draw();  // the same picture the child drew
  std::vector<uint8_t> expected = visible_image();
  // The underline cursor, two columns wide, inverts rows 14 and 15 of its cell.
  for (int y = kCursorRow * 18 + 14; y < kCursorRow * 18 + 16; ++y) {
    for (int x = kCursorColumn * 8; x < kCursorColumn * 8 + 16; ++x) expected[y * kVgaWidth + x] ^= 15;
  }
  int mismatches = 0;
  for (int y = 0; y < kVgaHeight * factor_; ++y) {
    for (int x = 0; x < kVgaWidth * factor_; ++x) {
      const uint32_t want = vga_palette_rgb(expected[(y / factor_) * kVgaWidth + x / factor_]);
      const uint32_t got = root.at(left + x, top + y);
      if (got != want && mismatches++ < 5) {
        ADD_FAILURE() << "screen pixel " << x << "," << y << " is " << std::hex << got << " not " << want;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(HostWindowTest, DeliversKeysTakesScreenshotsAndCloses) {
  XInput input;
  if (!input.open(server_.display())) GTEST_SKIP() << "libX11/libXtst not loadable";
  ASSERT_TRUE(input.tap_key(XK_F12));  // the host's screenshot key, never the system's
  ASSERT_TRUE(input.tap_key(XK_F1));
  ASSERT_TRUE(input.tap_key(XK_a));
  EXPECT_EQ(command('k'), "187 97");
  std::vector<uint8_t> shot;
  int w = 0, h = 0;
  ASSERT_TRUE(host_read_png((dir_ + "/started-here/screenshot-0000.png").c_str(), &shot, &w, &h));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/screenshot-0000.png"));
  vga_reset();
  pattern_draw();
  EXPECT_EQ(shot, visible_image());  // exact display memory, no cursor
  // A character the tables cannot hold: the whole text refused with a beep and
  // a hint in the title naming it; the next key finds the title as it was.
  EXPECT_EQ(command('t'), std::to_string(0xEBC8) + " 1 1 1");
  ASSERT_TRUE(input.close_window(window_));
  EXPECT_EQ(command('q'), "27 1");  // closed: no live key any more, the service answers Esc
}

}  // namespace
