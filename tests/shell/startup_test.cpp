#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bgi/graphics.h"
#include "platform/clock/clock.h"
#include "platform/dos/dos.h"
#include "platform/engine/engine.h"
#include "platform/vga/vga.h"
#include "screen/key_source.h"
#include "shell/startup.h"
#include "tables/table_directory.h"
#include "tests/support/fixture.h"
#include "tests/support/screen_text.h"

namespace {

// The program reads its keys from STOREDOC.TUR in the current directory
// (script_file). Each run starts, as a new process does, with the read position
// at 0; the error box of the missing CONFIG comes before the script is loaded,
// reads a key of value 0 and so moves the position past the script's first key.
class StartupTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    reset_table_directory();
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

namespace {

struct Layout {
  std::string title, date, bar_item, status_section, status_item, hint;
  int line_pixels = 0, date_ground = 0, highlight_ground = 0;
};
std::vector<Layout> g_layouts;

void capture_layout(uint64_t, uint32_t wait) {
  if (wait != kKeyPauseMs) return;
  Layout l;
  l.title = screen_text(128, 5, 34, 0);
  l.date = screen_text(432, 5, 22, 12);
  l.date_ground = count_pixels(432, 5, 176, 16, 7);
  l.line_pixels = count_pixels(0, 25, 640, 1, 9);
  l.bar_item = screen_text(12, 30, 10, 14);
  l.highlight_ground = count_pixels(12, 30, 80, 16, 2);
  l.status_section = screen_text(8, 80, 2, 12) + screen_text(24, 80, 14, 9);
  l.status_item = screen_text(24, 96, 2, 12) + screen_text(40, 96, 12, 9);
  l.hint = screen_text(8, 426, 60, 1);
  g_layouts.push_back(l);
}

TEST_F(StartupTest, DesktopTitleDateBarAndTheStatusOfARunningItem) {
  dos_set_fixed_date(DosDate{1995, 3, 8});
  // The missing CONFIG's box takes the first key; '1' '1' runs the stock-in entry, whose
  // first error box (no tables here) shows while the item runs; Esc leaves it all.
  script_file({'x', '1', '1', 'x', 'x', 'x', 'x', kKeyEsc, kKeyEsc, kKeyEsc, kKeyEsc, kKeyEsc});
  g_layouts.clear();
  clock_set_wait_hook(capture_layout);
  EXPECT_EQ(0, inventory_main());
  clock_set_wait_hook(nullptr);
  ASSERT_GE(g_layouts.size(), 4u);
  const Layout& bar = g_layouts[1];
  EXPECT_EQ("青禾商务管理系统【库存管理子系统】", bar.title);
  EXPECT_EQ("1995年03月08日  星期三", bar.date);
  EXPECT_GT(bar.date_ground, 0);
  EXPECT_EQ(624, bar.line_pixels);  // from x = 8 to 631
  EXPECT_EQ("1.入库管理", bar.bar_item);
  EXPECT_GT(bar.highlight_ground, 0);
  EXPECT_EQ(" F1帮助 F2计算器 ‖  入库单的添加、修改、删除、查询和统计   ", bar.hint.substr(0, 60));
  bool seen_running = false;
  for (const Layout& l : g_layouts) {
    if (l.status_section == "★入库管理      " && l.status_item == "●录入入库单  ") seen_running = true;
  }
  EXPECT_TRUE(seen_running);
}

}  // namespace
