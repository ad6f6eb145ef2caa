/*
 * Asks yes/no questions, sounds the warning tones and writes the text areas of the desktop.
 * ask_yes_no shows its question in a scoped window and leaves the keys to read_yes_no, which loops
 * over read_key_help. Hint, key line and status texts go straight to fixed screen positions and
 * save nothing, so they stay until drawn over.
 */
#include "screen/prompts.h"

#include <cctype>
#include <cstring>

#include "platform/dos/dos.h"
#include "platform/speaker/speaker.h"
#include "screen/colours.h"
#include "screen/cursor.h"
#include "screen/draw.h"
#include "screen/fixed_text.h"
#include "screen/help_topics.h"
#include "screen/key_source.h"
#include "screen/text_pieces.h"
#include "screen/window.h"

// F2 does not get this far, and F1 only when topic is 0, because read_key_help handles them first.
YesNo read_yes_no(int16_t topic) {
  for (;;) {
    const KeyCode key = read_key_help(topic);
    const int letter = std::toupper(key & 0xFF);
    if (letter == 'Y') return YesNo::kYes;
    if (letter == 'N') return YesNo::kNo;
    if (key == kKeyEsc || key == kKeyEnter) return YesNo::kNeither;
    beep();
  }
}

YesNo ask_yes_no(const char* message, bool default_yes) {
  FixedText<80> text(message);
  text.append(" [Y/N]?");
  text.append(default_yes ? " Y" : " N");
  ScopedWindow box(160, 248, 432, 72, kLightGrey, kWindowBox);
  box.open();
  window_text(box.get(), 16, 18, text.c_str(), kLightRed);
  cursor_set_shape(0x10);
  // The text starts at pixel 160 + 8 + 16 = 184, cell 23, so length + 22 is the cell of its last
  // character.
  cursor_move(15, static_cast<uint8_t>((text.length() + 22) % 256));
  const YesNo answer = read_yes_no(kHelpYesNo);
  cursor_set_shape(0);
  return answer;
}

void beep() {
  static const uint16_t kTones[12][2] = {{1318, 30}, {659, 30}, {1318, 30}, {659, 30}, {1318, 30}, {659, 30},
                                         {1318, 30}, {659, 30}, {0, 0},     {0, 0},    {0, 0},     {0, 0}};
  for (const auto& tone : kTones) {
    speaker_on(tone[0]);
    dos_delay_ms(tone[1]);
    speaker_off();
  }
}

void show_hint(const char* text) {
  // Only the lines this text reaches are redrawn: a shorter hint leaves the lower lines of a
  // longer one.
  for_each_piece(text, 16, [](uint32_t line, const char* piece) {
    draw_text_field(8, static_cast<uint16_t>(146 + 18 * line), piece, kLightBlue, kLightGrey, 16);
  });
}

void clear_hint() {
  char blanks[225];
  // 224 blanks fill 14 lines of 16; for_each_piece adds an empty fifteenth.
  std::memset(blanks, ' ', 224);
  blanks[224] = '\0';
  show_hint(blanks);
}

void show_key_hint(const char* text) {
  FixedText<80> line(" F1帮助 F2计算器 ‖");
  line.append(text);
  draw_text_field(8, 426, line.c_str(), kBlue, kLightGrey, 70);
}

void show_status_section(const char* label) {
  draw_text_field(8, 80, "★", kLightRed, kLightGrey, 2);
  draw_text_field(24, 80, label, kLightBlue, kLightGrey, 14);
}

void show_status_item(const char* label) {
  draw_text_field(24, 96, "●", kLightRed, kLightGrey, 2);
  draw_text_field(40, 96, label, kLightBlue, kLightGrey, 12);
}

void clear_status_path() {
  show_status_section("                ");
  show_status_item("                ");
}
