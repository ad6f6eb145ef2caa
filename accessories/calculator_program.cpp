/*
 * Draws the calculator's face and runs its key loop. Each key goes to a Calculator, which does all
 * the arithmetic; this code then lights the matching button and redraws the display from the
 * calculator's state. The calculator lives as long as one run, so its memory starts empty each
 * time.
 */
#include "accessories/calculator_program.h"

#include <cstring>

#include "accessories/calculator.h"
#include "platform/dos/dos.h"
#include "screen/colours.h"
#include "screen/draw.h"
#include "screen/operator_key.h"
#include "screen/prompts.h"
#include "screen/window.h"

namespace {

// Inside the window frame: content starts 8 pixels in.
constexpr uint16_t kLeft = kCalculatorX + 8, kTop = kCalculatorY + 8;
constexpr uint16_t kDisplayX = kLeft + 16, kDisplayY = kTop + 20, kDisplayWidth = 304, kDisplayHeight = 28;
constexpr uint16_t kButtonX = kLeft + 4, kButtonY = kTop + 56, kButtonWidth = 48, kButtonHeight = 24;
// The steps exceed the button size by 8 pixels across and 3 down, which are the gaps. The last
// button ends at x 460 and y 287, inside the window's 472 and 296.
constexpr uint16_t kButtonStepX = 56, kButtonStepY = 27;
constexpr uint8_t kKeyColour = kLightGrey, kLitFg = kYellow, kLitBg = kGreen, kDisplayColour = kWhite;

struct Button {
  const char* label;  // at most five cells
  KeyCode key;        // the key it stands for
  uint8_t colour;
};

// Four rows of six keys, as on a desk calculator; letters name the keys to press.
constexpr Button kButtons[24] = {
    {"7", '7', kBlack},   {"8", '8', kBlack},   {"9", '9', kBlack},   {"/", '/', kRed},     {"C", 'C', kBlue},
    {"MC L", 'L', kBlue}, {"4", '4', kBlack},   {"5", '5', kBlack},   {"6", '6', kBlack},   {"*", '*', kRed},
    {"CE E", 'E', kBlue}, {"MR R", 'R', kBlue}, {"1", '1', kBlack},   {"2", '2', kBlack},   {"3", '3', kBlack},
    {"-", '-', kRed},     {"%", '%', kRed},     {"M- Q", 'Q', kBlue}, {"0", '0', kBlack},   {".", '.', kBlack},
    {"± S", 'S', kRed},   {"+", '+', kRed},     {"=", '=', kRed},     {"M+ P", 'P', kBlue},
};

// Keys with the same effect in Calculator::press must lead to the same button here, so Enter, Del,
// small letters and X are first mapped to the key in the table. -1 means there is no button, as
// for Backspace.
int button_for(KeyCode key) {
  if (key == kKeyEnter) key = '=';
  if (key == kKeyDel) key = 'C';
  if (key >= 'a' && key <= 'z') key = static_cast<KeyCode>(key - 'a' + 'A');
  if (key == 'X') key = '*';
  for (int i = 0; i < 24; ++i) {
    if (kButtons[i].key == key) return i;
  }
  return -1;
}

void draw_button(int i, bool lit) {
  // Buttons are numbered row by row, six to a row: button 13 is in column 1 of row 2, at x 188 and
  // y 236.
  uint16_t x = static_cast<uint16_t>(kButtonX + kButtonStepX * (i % 6));
  uint16_t y = static_cast<uint16_t>(kButtonY + kButtonStepY * (i / 6));
  draw_frame(lit ? kFrameSunken : kFrameRaised, static_cast<int16_t>(x), static_cast<int16_t>(y), kButtonWidth,
             kButtonHeight, lit ? kLitBg : kKeyColour);
  // The label centred in the five cells inside the frame.
  const char* label = kButtons[i].label;
  int length = static_cast<int>(std::strlen(label));
  char cell[8] = "     ";
  // A label of one byte starts at 2, one of four bytes at 0. The copy leaves out the terminator,
  // so the blanks behind the label stay.
  int at = (5 - length) / 2;
  std::memcpy(cell + at, label, static_cast<size_t>(length));
  draw_text_field(static_cast<uint16_t>(x + 4), static_cast<uint16_t>(y + 4), cell, lit ? kLitFg : kButtons[i].colour,
                  lit ? kLitBg : kKeyColour, 5);
}

void draw_display(const Calculator& calc) {
  constexpr uint16_t y = kDisplayY + 6;
  // A blank is drawn when a mark is off, to wipe out the one from the key before.
  draw_text_field(kDisplayX + 8, y, calc.has_memory() ? "M" : " ", kRed, kDisplayColour, 1);
  draw_text_field(kDisplayX + 24, y, calc.has_error() ? "E" : " ", kRed, kDisplayColour, 1);
  // The values of Op are the operator characters themselves, so the pending one can be shown as it
  // is.
  char op[2] = {calc.pending() ? static_cast<char>(calc.pending()) : ' ', '\0'};
  draw_text_field(kDisplayX + 40, y, op, kRed, kDisplayColour, 1);
  draw_text_right(kDisplayX + 56, y, calc.display(), kBlack, kDisplayColour, 30);
}

void draw_face() {
  draw_text(kLeft + 80, kTop, "计算器  【Esc 键退出】", kYellow);
  draw_frame(kFrameSunken, kDisplayX, kDisplayY, kDisplayWidth, kDisplayHeight, kDisplayColour);
  for (int i = 0; i < 24; ++i) draw_button(i, false);
}

}  // namespace

void calculator_program() {
  Calculator calc;
  draw_face();
  draw_display(calc);
  int lit = -1;
  for (;;) {
    KeyCode key = read_operator_key();
    if (key == kKeyEsc) return;
    // A refused key, such as an eleventh digit, beeps but still lights its button.
    if (!calc.press(key)) beep();
    int button = button_for(key);
    // A button pressed twice running is not put out in between. A key without a button puts out
    // the last one and leaves lit at -1.
    if (lit >= 0 && lit != button) draw_button(lit, false);
    if (button >= 0) draw_button(button, true);
    lit = button;
    draw_display(calc);
  }
}
