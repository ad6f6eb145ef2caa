#include "accessories/calendar_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bios/keyboard.h"
#include "platform/speaker/speaker.h"
#include "platform/vga/vga.h"
#include "tests/support/fixture.h"
#include "tests/support/screen_text.h"

namespace {

using CalendarTest = ScreenTest;

int cell_x(int column) { return kCalendarCellX + kCalendarCellStepX * column; }
int cell_y(int row) { return kCalendarCellY + kCalendarCellStepY * row; }

struct TurnCase {
  const char* name;
  DosDate today;
  std::vector<KeyCode> keys;
  int year, month, refused;
};

class CalendarKeys : public ::testing::TestWithParam<TurnCase> {};

TEST_P(CalendarKeys, TurnsByMonthAndYearWithinTheTable) {
  const TurnCase& c = GetParam();
  CalendarView view(c.today);
  int refused = 0;
  for (KeyCode k : c.keys) refused += view.press(k) ? 0 : 1;
  EXPECT_EQ(c.year, view.year());
  EXPECT_EQ(c.month, view.month());
  EXPECT_EQ(c.refused, refused);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CalendarKeys,
    ::testing::Values(TurnCase{"StartsAtToday", {2026, 2, 17}, {}, 2026, 2, 0},
                      TurnCase{"PgDnAcrossTheYear", {2026, 11, 3}, {kKeyPgDn, kKeyPgDn}, 2027, 1, 0},
                      TurnCase{"PgUpAcrossTheYear", {2026, 2, 3}, {kKeyPgUp, kKeyPgUp}, 2025, 12, 0},
                      TurnCase{"UpAndDownByYear", {2026, 5, 3}, {kKeyUp, kKeyUp, kKeyDown}, 2025, 5, 0},
                      TurnCase{"HomeBackToToday", {2026, 2, 17}, {kKeyPgDn, kKeyUp, kKeyHome}, 2026, 2, 0},
                      TurnCase{"NothingBefore1900", {1900, 1, 31}, {kKeyPgUp, kKeyUp}, 1900, 1, 2},
                      TurnCase{"NothingAfter2100", {2100, 12, 1}, {kKeyPgDn, kKeyDown}, 2100, 12, 2},
                      TurnCase{"TodayOutsideShowsTheNearestEnd", {2150, 6, 1}, {kKeyHome}, 2100, 12, 0},
                      TurnCase{"OtherKeysRefused", {2026, 2, 17}, {kKeyEnter, 'a', kKeyLeft}, 2026, 2, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CalendarTest, DrawsTheMonthWithLunarDatesTermsAndToday) {
  CalendarView view(DosDate{2026, 2, 17});
  draw_calendar_month(view);
  EXPECT_EQ("2026年02月", screen_text(kCalendarX + 16, kCalendarY + 8, 10, 14));
  EXPECT_EQ("  日", screen_text(cell_x(0), kCalendarY + 28, 4, 14));
  EXPECT_EQ("  一", screen_text(cell_x(1), kCalendarY + 28, 4, 15));
  // 1 February 2026 is a Sunday: day d sits in slot d - 1.
  EXPECT_EQ(" 1", screen_text(cell_x(0), cell_y(0), 2, 4));          // Sundays in red
  EXPECT_EQ("十四", screen_text(cell_x(0) + 16, cell_y(0), 4, 1));   // 腊月十四
  EXPECT_EQ("立春", screen_text(cell_x(3) + 16, cell_y(0), 4, 12));  // 4 February, a solar term
  EXPECT_EQ(" 5", screen_text(cell_x(4), cell_y(0), 2, 0));
  EXPECT_EQ("17正月", screen_text(cell_x(2), cell_y(2), 6, 14));  // today, Spring Festival, marked
  EXPECT_EQ(2, vga_pixel(cell_x(2) + 1, cell_y(2) + 1));
  EXPECT_EQ("廿九", screen_text(cell_x(1) + 16, cell_y(2), 4, 1));  // New Year's Eve
  EXPECT_EQ("28", screen_text(cell_x(6), cell_y(3), 2, 4));
  EXPECT_EQ("      ", screen_text(cell_x(0), cell_y(4), 6, 0));  // February ends in the fourth row
  std::string footer = screen_text(kCalendarX + 16, kCalendarY + 162, 36, 12);
  EXPECT_EQ("立春 4日 腊月十七  雨水18日 正月初二", footer);
  EXPECT_NE(std::string::npos, screen_text(kCalendarX + 112, kCalendarY + 8, 17, 14).find("丙午年【马】"));
}

TEST_F(CalendarTest, ProgramTurnsOnOperatorKeysAndEndsOnEsc) {
  dos_set_fixed_date(DosDate{2026, 2, 17});
  operator_keys({kKeyPgDn, 'z', kKeyEsc});
  uint64_t tones = speaker_tone_count();
  calendar_program();
  EXPECT_EQ("2026年03月", screen_text(kCalendarX + 16, kCalendarY + 8, 10, 14));
  EXPECT_EQ(8u, speaker_tone_count() - tones);  // one beep for z
  EXPECT_FALSE(bios_keyboard_has_file_keys());
}

}  // namespace
