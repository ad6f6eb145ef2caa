#include "accessories/accessory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accessories/calculator_program.h"
#include "accessories/calendar_program.h"
#include "platform/bios/keyboard.h"
#include "platform/clock/clock.h"
#include "platform/dos/program.h"
#include "screen/cursor.h"
#include "screen/key_source.h"
#include "screen/prompts.h"
#include "screen/window.h"
#include "tests/support/fixture.h"
#include "tests/support/screen_text.h"

namespace {

class AccessoryTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    register_accessory_programs();
    set_calculator_runner(accessory_calculator);
  }
  void TearDown() override {
    register_accessory_programs();  // a test may have put a stand-in in their place
    ScreenTest::TearDown();
  }
};

struct Seen {
  std::vector<uint8_t> screen;
  uint16_t cursor;
  uint8_t shape;
  std::string display;  // the calculator's number, when it is up
  std::string month;    // the calendar's month
};
std::vector<Seen> g_seen;
void watch(uint64_t, uint32_t wait) {
  if (wait != kKeyPauseMs) return;
  std::vector<uint8_t> image = visible_screen();
  bool calculator = screen_text(kCalculatorX + 88, kCalculatorY + 8, 6, 14) == "计算器";
  g_seen.push_back(Seen{image, cursor_get_position(), cursor_get_shape(),
                        calculator ? screen_text(kCalculatorX + 80, kCalculatorY + 34, 30, 0) : "",
                        screen_text(kCalendarX + 16, kCalendarY + 8, 10, 14)});
}

TEST_F(AccessoryTest, F2InTheYesNoPromptRunsTheCalculatorAndThePromptGoesOn) {
  script_keys({kKeyF2, 'y'});
  operator_keys({'1', '2', '*', '3', '=', kKeyEsc});
  g_seen.clear();
  clock_set_wait_hook(watch);
  EXPECT_EQ(YesNo::kYes, ask_yes_no("是否继续", true));
  clock_set_wait_hook(nullptr);
  // The wait before F2, six before the operator's keys, the wait before y.
  ASSERT_EQ(8u, g_seen.size());
  EXPECT_EQ("36", g_seen[6].display.substr(g_seen[6].display.find_first_not_of(' ')));
  EXPECT_EQ(0, g_seen[3].shape);  // the cursor is hidden while the calculator is up
  const Seen& before = g_seen.front();
  const Seen& after = g_seen.back();
  EXPECT_TRUE(before.screen == after.screen) << "the prompt's screen came back";
  EXPECT_EQ(before.cursor, after.cursor);
  EXPECT_EQ(0x10, after.shape);
  EXPECT_EQ(2u, key_script_keys_read());  // the operator's keys did not move the script
  EXPECT_FALSE(bios_keyboard_has_file_keys());
}

int g_runs = 0;
void counting_program() { ++g_runs; }

TEST_F(AccessoryTest, F2TwiceRunsTheCalculatorTwiceBeforeTheDialogueSeesAKey) {
  dos_register_program(kCalculatorProgram, counting_program);
  g_runs = 0;
  script_keys({kKeyF2, kKeyF2, 'a'});
  EXPECT_EQ('a', read_key());
  EXPECT_EQ(2, g_runs);
  EXPECT_EQ(3u, key_script_keys_read());
}

TEST_F(AccessoryTest, CalculatorRunsTwiceFromTheStart) {
  script_keys({kKeyF2, kKeyF2, 'a'});
  operator_keys({'7', kKeyEsc, '8', kKeyEsc});
  g_seen.clear();
  clock_set_wait_hook(watch);
  EXPECT_EQ('a', read_key());
  clock_set_wait_hook(nullptr);
  std::vector<std::string> shown;
  for (const Seen& s : g_seen) {
    if (!s.display.empty()) shown.push_back(s.display.substr(s.display.find_first_not_of(' ')));
  }
  EXPECT_EQ((std::vector<std::string>{"0", "7", "0", "8"}), shown);
}

TEST_F(AccessoryTest, CalendarRunsInItsWindowAndGivesTheScreenBack) {
  dos_set_fixed_date(DosDate{1997, 3, 8});
  cursor_place(10, 20, 0x10);
  std::vector<uint8_t> before = visible_screen();
  operator_keys({kKeyPgDn, kKeyEsc});
  g_seen.clear();
  clock_set_wait_hook(watch);
  accessory_calendar();
  clock_set_wait_hook(nullptr);
  ASSERT_EQ(2u, g_seen.size());
  EXPECT_EQ("1997年03月", g_seen[0].month);
  EXPECT_EQ("1997年04月", g_seen[1].month);
  EXPECT_EQ(0, g_seen[0].shape);
  EXPECT_EQ(3, g_seen[0].screen[(kCalendarY + 100) * 640 + kCalendarX + 390]);  // inside the window's frame
  EXPECT_TRUE(before == visible_screen());
  EXPECT_EQ(10 * 256 + 20, cursor_get_position());
  EXPECT_EQ(0x10, cursor_get_shape());
}

TEST_F(AccessoryTest, MissingProgramOnlyShowsTheFrameComingAndGoing) {
  dos_register_program(kCalendarProgram, nullptr);  // and no calendar.com along PATH
  std::vector<uint8_t> before = visible_screen();
  Accessory accessory;
  accessory.run_calendar();
  EXPECT_TRUE(before == visible_screen());
}

TEST_F(AccessoryTest, WithoutRoomForItsWindowTheProgramStillRuns) {
  ScopedWindow big(0, 0, 640, 300, 7, 0);  // takes most of the save pool
  ASSERT_EQ(0, big.open());
  operator_keys({'4', '2', kKeyEsc});
  accessory_calculator();
  // Nothing could be saved, so the calculator's last screen stays.
  EXPECT_EQ("42", screen_text(kCalculatorX + 80 + 28 * 8, kCalculatorY + 34, 2, 0));
}

}  // namespace
