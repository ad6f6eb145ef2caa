/*
 * Paints the fixed panels of the main screen and formats today's date as text of constant width.
 * The five frames meet without gaps over 640 by 450 pixels: 144 + 496 across, and 50 + 370 + 30
 * down.
 */
#include "screen/desktop.h"

#include <cstdio>
#include <cstring>

#include "platform/dos/dos.h"
#include "screen/colours.h"
#include "screen/draw.h"
#include "screen/window.h"

void draw_desktop() {
  draw_frame(kFrameRaised, 0, 0, 640, 50, kLightGrey);
  draw_frame(kFrameRaised, 144, 50, 496, 370, kLightGrey);
  draw_frame(kFrameRaised, 0, 50, 144, 70, kLightGrey);
  draw_text_field(32, 62, "系统状态", kBlack, kLightGrey, 8);
  draw_frame(kFrameRaised, 0, 120, 144, 300, kLightGrey);
  draw_text_field(32, 128, "提示信息", kBlack, kLightGrey, 8);
  draw_frame(kFrameRaised, 0, 420, 640, 30, kLightGrey);
}

void format_today(char* dest) {
  static const char* const kWeekdays[7] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
  DosDate today = dos_today();
  char digits[8];
  // The remainders hold each number to its 4 or 2 digits, so the fixed byte offsets below stay
  // right.
  std::snprintf(digits, sizeof digits, "%04d", today.year % 10000);
  std::memcpy(dest, digits, 4);
  std::memcpy(dest + 4, "年", 2);
  std::snprintf(digits, sizeof digits, "%02d", today.month % 100);
  std::memcpy(dest + 6, digits, 2);
  std::memcpy(dest + 8, "月", 2);
  std::snprintf(digits, sizeof digits, "%02d", today.day % 100);
  std::memcpy(dest + 10, digits, 2);
  std::memcpy(dest + 12, "日", 2);
  dest[14] = ' ';
  dest[15] = ' ';
  int weekday = dos_weekday(today);
  // A weekday outside 0 to 6 gets two spaces for its last character, keeping the length.
  const char* name = weekday >= 0 && weekday < 7 ? kWeekdays[weekday] : "星期  ";
  std::memcpy(dest + 16, name, 7);  // six bytes and the NUL
}
