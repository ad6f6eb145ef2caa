#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bgi/graphics.h"
#include "platform/clock/clock.h"
#include "platform/engine/engine.h"
#include "platform/vga/vga.h"
#include "screen/key_source.h"
#include "shell/startup.h"
#include "tables/table_directory.h"
#include "tests/support/fixture.h"
#include "tests/support/screen_text.h"

namespace {

class StartupTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    reset_table_directory();
  }
  // The program reads its keys from STOREDOC.TUR in the current directory.
  void script_file(const std::vector<uint16_t>& keys) {
    std::vector<uint8_t> bytes;
    for (uint16_t k : keys) {
      bytes.push_back(static_cast<uint8_t>(k));
      bytes.push_back(static_cast<uint8_t>(k >> 8));
    }
    ASSERT_TRUE(write_file(dir_.file("STOREDOC.TUR"), bytes));
  }
};

std::string g_error_line;
std::string g_title;
void capture_error(uint64_t, uint32_t wait) {
  if (wait != kKeyPauseMs) return;
  if (g_error_line.empty()) g_error_line = screen_text(184, 350, 30, 12);
  g_title = screen_text(128, 5, 34, 0);
}

TEST_F(StartupTest, LeavingByEscAtTheBarOrByTheLeaveItemEndsWithZero) {
  // No CONFIG here: one error box (its key is the first Esc), then the menus.
  script_file({kKeyEsc, kKeyEsc});
  EXPECT_EQ(0, inventory_main());
  script_file({kKeyEsc, '7', '4'});
  g_title.clear();
  clock_set_wait_hook(capture_error);
  EXPECT_EQ(0, inventory_main());
  clock_set_wait_hook(nullptr);
  EXPECT_EQ("青禾商务管理系统【库存管理子系统】", g_title);
  EXPECT_FALSE(bgi_in_graphics_mode());
}

TEST_F(StartupTest, GraphicsFailureShowsError160AndEndsWithOne) {
  script_file({'x'});
  g_error_line.clear();
  clock_set_wait_hook(capture_error);
  bgi_fail_next_register(true);
  EXPECT_EQ(1, inventory_main());
  clock_set_wait_hook(nullptr);
  EXPECT_EQ("错误 160 :  初始化图形系统错误", g_error_line);
}

TEST_F(StartupTest, EngineStartFailureEndsWithOne) {
  script_file({'x'});
  ASSERT_EQ(0, engine_init());
  g_error_line.clear();
  clock_set_wait_hook(capture_error);
  EXPECT_EQ(1, inventory_main());  // the engine is already running: its code 82 is shown
  clock_set_wait_hook(nullptr);
  engine_exit();
  EXPECT_EQ("错误 82  :  引擎已做过初始化", g_error_line.substr(0, 28));
}

TEST_F(StartupTest, MissingConfigurationLeavesTheNamesUnexpanded) {
  script_file({kKeyEsc, kKeyEsc});
  EXPECT_EQ(0, inventory_main());
  EXPECT_STREQ("3STORE", table_name(kStore));
  EXPECT_STREQ("USER", table_name(kUsers));
}

}  // namespace
