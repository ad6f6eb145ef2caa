// F1 and F2 in a whole run: the start-up connects them to the help viewer and
// the calculator, so every key read of the program reaches them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bios/keyboard.h"
#include "platform/clock/clock.h"
#include "platform/dos/encoding.h"
#include "screen/key_source.h"
#include "shell/startup.h"
#include "tables/table_directory.h"
#include "tests/support/fixture.h"
#include "tests/support/screen_text.h"

namespace {

class AccessoryKeysTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    reset_table_directory();
    std::vector<uint8_t> source = read_file_bytes(source_path("data/help/SWHELP.DOC"));
    ASSERT_TRUE(utf8_to_gb2312(std::string(source.begin(), source.end()), &help_));
    ASSERT_TRUE(write_file(dir_.file("SWHELP.DOC"), std::vector<uint8_t>(help_.begin(), help_.end())));
  }
  // The run starts from the script file (script_file); its first key answers
  // the error box of the missing CONFIG.
  std::string help_line(int n) const {
    size_t at = 0;
    for (int i = 0; i < n; ++i) at = help_.find('\n', at) + 1;
    std::string line = help_.substr(at, help_.find('\n', at) - at);
    return line + std::string(40 - line.size(), ' ');
  }
  std::string help_;
};

std::vector<std::string> g_rows;
// The viewer waits as for a scripted key before each key it reads from the file.
void capture_help_row(uint64_t, uint32_t wait) {
  if (wait == kKeyPauseMs && screen_text(96, 188, 12, 14) == "帮助信息窗口")
    g_rows.push_back(screen_text(32, 214, 40, 10));
}

TEST_F(AccessoryKeysTest, F1AtTheMenusShowsTheMenuHelpOfTheHelpFile) {
  script_file({kKeyEsc, kKeyF1, kKeyEsc});
  operator_keys({kKeyEsc});
  g_rows.clear();
  clock_set_wait_hook(capture_help_row);
  EXPECT_EQ(0, inventory_main());
  clock_set_wait_hook(nullptr);
  ASSERT_EQ(1u, g_rows.size());
  EXPECT_EQ(help_line(113), g_rows[0]);  // topic 15 of the menus is index 14, from line 113
  EXPECT_FALSE(bios_keyboard_has_file_keys());
}

std::vector<std::string> g_accessories;
void capture_accessories(uint64_t, uint32_t wait) {
  if (wait != kKeyPauseMs) return;
  if (screen_text(208, 126, 6, 14) == "计算器") g_accessories.push_back("calculator " + screen_text(200, 152, 30, 0));
  std::string month = screen_text(136, 126, 10, 14);
  if (month.find("年") != std::string::npos) g_accessories.push_back("calendar " + month);
}

TEST_F(AccessoryKeysTest, F2AtTheMenusAndTheCalendarItemRunTheAccessories) {
  script_file({kKeyEsc, kKeyF2, '7', '1', kKeyEsc});
  operator_keys({'5', kKeyEsc, kKeyPgDn, kKeyEsc});
  g_accessories.clear();
  clock_set_wait_hook(capture_accessories);
  EXPECT_EQ(0, inventory_main());
  clock_set_wait_hook(nullptr);
  EXPECT_EQ(
      (std::vector<std::string>{"calculator " + std::string(29, ' ') + "0", "calculator " + std::string(29, ' ') + "5",
                                "calendar 1997年03月", "calendar 1997年04月"}),
      g_accessories);
}

}  // namespace
