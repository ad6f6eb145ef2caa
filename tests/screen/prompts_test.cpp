/*
 * Checks the prompts and panels around the dialogue: the yes/no question, the beep, the hint and
 * status panels, the date text and the desktop. Panels stay on the screen, so they are drawn and
 * then read back. The yes/no window is closed before its call returns, so its text and cursor are
 * captured by a wait hook while it waits for the scripted key. Beeps are counted through the
 * speaker's tones, eight to a beep.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/bios/cursor.h"
#include "platform/clock/clock.h"
#include "platform/dos/dos.h"
#include "platform/speaker/speaker.h"
#include "platform/vga/vga.h"
#include "screen/desktop.h"
#include "screen/draw.h"
#include "screen/key_code.h"
#include "screen/prompts.h"
#include "tests/support/fixture.h"
#include "tests/support/screen_text.h"

namespace {

using PromptsTest = ScreenTest;

struct YesNoCase {
  std::vector<uint16_t> keys;
  bool default_yes;
  YesNo answer;
  int beeps;
};

class YesNoTest : public ScreenTest, public ::testing::WithParamInterface<YesNoCase> {};

TEST_P(YesNoTest, Answers) {
  const YesNoCase& c = GetParam();
  script_keys(c.keys);
  uint64_t tones = speaker_tone_count();
  EXPECT_EQ(c.answer, ask_yes_no("删除它吗", c.default_yes));
  EXPECT_EQ(static_cast<uint64_t>(8 * c.beeps), speaker_tone_count() - tones);
  EXPECT_EQ(0, bios_cursor_shape());
}

// Enter and Esc both give kNeither whatever the default, so the caller must apply the default
// itself. A wrong key such as '5' beeps once and the question waits on. 0x1179 has the low byte
// 0x79, which is 'y'.
INSTANTIATE_TEST_SUITE_P(Keys, YesNoTest,
                         ::testing::Values(YesNoCase{{'y'}, false, YesNo::kYes, 0},
                                           YesNoCase{{'N'}, true, YesNo::kNo, 0},
                                           YesNoCase{{kKeyEnter}, true, YesNo::kNeither, 0},
                                           YesNoCase{{kKeyEnter}, false, YesNo::kNeither, 0},
                                           YesNoCase{{kKeyEsc}, true, YesNo::kNeither, 0},
                                           YesNoCase{{'5', 'Y'}, false, YesNo::kYes, 1},
                                           YesNoCase{{0x1179}, false, YesNo::kYes, 0}));  // only the low byte counts

// Filled by the wait hook and compared after the question has closed.
uint8_t g_row, g_column, g_shape;
std::string g_prompt;

TEST_F(PromptsTest, YesNoWindowTextAndCursorOnTheDefaultLetter) {
  script_keys({'n'});
  clock_set_wait_hook([](uint64_t, uint32_t) {
    g_row = bios_cursor_row();
    g_column = bios_cursor_column();
    g_shape = bios_cursor_shape();
    g_prompt = screen_text(184, 274, 20, 12);
  });
  const std::vector<uint8_t> before = visible_screen();
  ask_yes_no("删除它吗", false);
  clock_set_wait_hook(nullptr);
  const std::vector<uint8_t> after = visible_screen();
  EXPECT_EQ("删除它吗 [Y/N]? N   ", g_prompt);
  const size_t length = std::strlen("删除它吗 [Y/N]? N");
  EXPECT_EQ(15, g_row);
  // The text starts at x = 184, column 23. Its 17 bytes, two for each Chinese character, put the
  // last letter at 23 + 16 = 39, which is length + 22.
  EXPECT_EQ(length + 22, g_column);
  EXPECT_EQ(0x10, g_shape);
  // Closing the window must restore what it covered.
  EXPECT_EQ(before, after);
}

TEST_F(PromptsTest, BeepPlaysEightTonesInTwoHundredFortyMilliseconds) {
  uint64_t tones = speaker_tone_count();
  uint64_t start = clock_now_ms();
  beep();
  EXPECT_EQ(8u, speaker_tone_count() - tones);
  EXPECT_EQ(240u, clock_now_ms() - start);
  EXPECT_FALSE(speaker_is_on());
}

// 26 letters make one full line of 16 and a second of 10, padded with 6 blanks.
TEST_F(PromptsTest, HintPanelCutsEverySixteenBytes) {
  show_hint("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ("ABCDEFGHIJKLMNOP", screen_text(8, 146, 16, 9));
  EXPECT_EQ("QRSTUVWXYZ      ", screen_text(8, 164, 16, 9));
}

TEST_F(PromptsTest, KeyHintLineHasItsPrefix) {
  show_key_hint("  录入商品入库单信息");
  EXPECT_EQ(" F1帮助 F2计算器 ‖  录入商品入库单信息", screen_text(8, 426, 39, 1));
}

TEST_F(PromptsTest, StatusPanelMarksStayWhenCleared) {
  show_status_section("入库管理");
  show_status_item("录入入库单  ");
  EXPECT_EQ("★", screen_text(8, 80, 2, 12));
  EXPECT_EQ("入库管理      ", screen_text(24, 80, 14, 9));
  EXPECT_EQ("●", screen_text(24, 96, 2, 12));
  EXPECT_EQ("录入入库单  ", screen_text(40, 96, 12, 9));
  // Clearing blanks the two texts, 14 and 12 cells wide, but leaves the star in place.
  clear_status_path();
  EXPECT_EQ("★", screen_text(8, 80, 2, 12));
  EXPECT_EQ(std::string(14, ' '), screen_text(24, 80, 14, 9));
  EXPECT_EQ(std::string(12, ' '), screen_text(40, 96, 12, 9));
}

TEST_F(PromptsTest, DateTextOfEighthMarch1995) {
  dos_set_fixed_date(DosDate{1995, 3, 8});
  char today[24];
  // Filling the buffer with 'x' makes the comparison fail unless format_today writes its own
  // terminator. The text takes 22 bytes, 23 with the terminator, of the 24.
  std::memset(today, 'x', sizeof today);
  format_today(today);
  EXPECT_STREQ("1995年03月08日  星期三", today);
}

TEST_F(PromptsTest, DesktopPanelsAndCaptions) {
  draw_desktop();
  EXPECT_EQ("系统状态", screen_text(32, 62, 8, 0));
  EXPECT_EQ("提示信息", screen_text(32, 128, 8, 0));
  EXPECT_EQ(7, vga_pixel(300, 200));
  EXPECT_EQ(7, vga_pixel(70, 100));
}

}  // namespace
