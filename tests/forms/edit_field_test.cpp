/*
 * Feeds key codes one at a time to text, date and number entry fields and compares the stored
 * value, the cursor and the cells read back from the screen. A field has to be activated before
 * typing has an effect; what an inactive one answers differs between the text and number fields.
 * Text positions are byte offsets, and a two-byte character takes two of them and two cells, so
 * the expected numbers rely on string literals that hold such a character in two bytes. The
 * conversion of text to a number is checked last, without a screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/date_field.h"
#include "forms/number_field.h"
#include "forms/text_field.h"
#include "forms/text_to_long.h"
#include "platform/bios/cursor.h"
#include "platform/vga/vga.h"
#include "screen/draw.h"
#include "screen/key_code.h"
#include "tests/support/fixture.h"
#include "tests/support/screen_text.h"

namespace {

using EditFieldTest = ScreenTest;

// A single key code carries both bytes, so the field gets the whole character in one call and can
// accept or refuse it as a unit.
const KeyCode kHanzi = double_byte_code("啊");

// Drops the answers of handle_key; a test that cares about an answer calls handle_key itself.
void type(Control& c, const std::vector<KeyCode>& keys) {
  for (KeyCode k : keys) c.handle_key(k);
}

// The screen is first filled with colour 7, so the 6 * 8 * 16 = 768 pixels of colour 1 can only
// come from the new field.
TEST_F(EditFieldTest, NewFieldsDrawBlankCellsOrTheEmptyDate) {
  fill_rect(0, 0, 640, 480, 7);
  TextField text(83, 95, 6, 14, 1);  // cut to (80, 90)
  DateField date(200, 180, 14, 1);
  EXPECT_EQ(6 * 8 * 16, count_pixels(80, 90, 48, 16, 1));
  EXPECT_EQ("0000.00.00", screen_text(200, 180, 10, 14));
  EXPECT_EQ(0, bios_cursor_shape());  // inactive: no cursor
}

// With four of five bytes used, the two-byte character would need six and is refused whole; the
// one-byte 'e' still fits.
TEST_F(EditFieldTest, FullTextFieldRefusesTwoByteCharacterButTakesOneMoreLetter) {
  TextField f(80, 90, 5, 14, 1);
  f.activate();
  type(f, {'a', 'b', 'c', 'd', kHanzi});
  EXPECT_STREQ("abcd", f.get_value());
  type(f, {'e'});
  EXPECT_STREQ("abcde", f.get_value());
  EXPECT_EQ("abcde", screen_text(80, 90, 5, 14));
}

// Position runs 1, 3, 4 while typing. Two steps left go from 4 to 3 and then over both bytes to 1,
// where the cursor covers two cells and takes shape 0x20 instead of 0x10. Column 11 is the field's
// column 80 / 8 = 10 plus position 1.
TEST_F(EditFieldTest, TwoByteCharacterIsOneStepAndTwoColumns) {
  TextField f(80, 90, 10, 14, 1);
  f.activate();
  type(f, {'a', kHanzi, 'b'});
  EXPECT_STREQ("a啊b", f.get_value());
  EXPECT_EQ(4, f.position());

  f.handle_key(kKeyLeft);
  f.handle_key(kKeyLeft);
  EXPECT_EQ(1, f.position());
  EXPECT_EQ(1, f.wide());
  EXPECT_EQ(0x20, bios_cursor_shape());
  EXPECT_EQ(5, bios_cursor_row());
  EXPECT_EQ(11, bios_cursor_column());

  f.handle_key(kKeyRight);
  EXPECT_EQ(3, f.position());
  EXPECT_EQ(0x10, bios_cursor_shape());

  f.handle_key(kKeyBackspace);  // both bytes go, both cells are freed
  EXPECT_STREQ("ab", f.get_value());
  EXPECT_EQ(1, f.position());
  EXPECT_EQ("ab        ", screen_text(80, 90, 10, 14));

  f.handle_key(kKeyLeft);
  f.handle_key(kKeyDel);
  EXPECT_STREQ("b", f.get_value());
  EXPECT_EQ("b         ", screen_text(80, 90, 10, 14));
}

// After the step left the insert point is 1; the two-byte character moves it to 3, so 'b' lands
// between that character and 'c'.
TEST_F(EditFieldTest, InsertInTheMiddleMovesTheRestRight) {
  TextField f(80, 90, 8, 14, 1);
  f.activate();
  type(f, {'a', 'c', kKeyLeft, kHanzi, 'b'});
  EXPECT_STREQ("a啊bc", f.get_value());
  EXPECT_EQ("a啊bc   ", screen_text(80, 90, 8, 14));
}

// Single pixels of colour 5 act as tracers: a redrawn cell loses its mark. The marks lie in cells
// 0 and 6 (x 80 to 87 and 128 to 135), outside what a key press has to repaint.
TEST_F(EditFieldTest, TypingAndDeletingRedrawOnlyBehindTheCursor) {
  TextField f(80, 90, 8, 14, 1);
  f.activate();
  type(f, {'a', 'b', 'c'});
  draw_hline(81, 90, 1, 5);       // a mark in the first cell
  draw_hline(81 + 48, 90, 1, 5);  // and one in the seventh, behind the text
  type(f, {'d'});
  EXPECT_EQ(5, vga_pixel(81, 90));
  // Position goes from 4 to 2, and the backspace removes 'b'. Only cells 1 to 3 change, so both
  // marks survive.
  type(f, {kKeyLeft, kKeyLeft, kKeyBackspace});  // redraws "cd" and one freed cell
  EXPECT_STREQ("acd", f.get_value());
  EXPECT_EQ(5, vga_pixel(81, 90));
  EXPECT_EQ(5, vga_pixel(81 + 48, 90));
  // Setting the same text again still repaints all eight cells, which wipes both marks.
  f.set_value("acd");  // the whole field
  EXPECT_EQ(1, vga_pixel(81, 90));
  EXPECT_EQ(1, vga_pixel(81 + 48, 90));
}

struct EndKeyCase {
  KeyCode key;
  int16_t result;
};

class TextFieldKeyTest : public ScreenTest, public ::testing::WithParamInterface<EndKeyCase> {};

// The answer 1 tells the caller that the key ends the editing, 0 that the field stays in use.
// Neither kind may change the text.
TEST_P(TextFieldKeyTest, EndKeysReturnOneOthersZero) {
  TextField f(80, 90, 8, 14, 1);
  EXPECT_EQ(1, f.handle_key(GetParam().key));  // inactive fields answer 1 to everything
  f.activate();
  f.set_value("xy");
  EXPECT_EQ(GetParam().result, f.handle_key(GetParam().key));
  EXPECT_STREQ("xy", f.get_value());
}

INSTANTIATE_TEST_SUITE_P(Keys, TextFieldKeyTest,
                         ::testing::Values(EndKeyCase{kKeyUp, 1}, EndKeyCase{kKeyDown, 1}, EndKeyCase{kKeyEnter, 1},
                                           EndKeyCase{kKeyEsc, 1}, EndKeyCase{kKeyTab, 0}, EndKeyCase{kKeyHome, 0},
                                           EndKeyCase{kKeyF4, 0}));

// The four bytes are cut to three, which leaves half a character in the last cell; that is why
// only the first two cells are read back.
TEST_F(EditFieldTest, SetValueCutsAtTheWidthAndDeactivateHidesTheCursor) {
  TextField f(80, 90, 3, 14, 1);
  f.activate();
  f.set_value("ab啊");  // cut inside the character
  EXPECT_EQ(3, f.length());
  EXPECT_EQ("ab", screen_text(80, 90, 2, 14));
  type(f, {kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyDel});  // never past the end
  EXPECT_LE(f.position(), 3);
  f.deactivate();
  EXPECT_EQ(0, bios_cursor_shape());
  f.clear();
  EXPECT_STREQ("", f.get_value());
}

struct DateCase {
  const char* typed;
  const char* normalised;
};

class DateNormaliseTest : public ScreenTest, public ::testing::WithParamInterface<DateCase> {};

// Enter triggers the correction, and value and screen must then show the same date.
TEST_P(DateNormaliseTest, EnterCorrectsMonthAndDay) {
  DateField d(80, 90, 14, 1);
  d.activate();
  for (const char* p = GetParam().typed; *p; ++p) {
    // The dots in the case are for the reader only; the field steps over its own dots as digits
    // arrive.
    if (*p != '.') d.handle_key(static_cast<KeyCode>(*p));
  }
  EXPECT_EQ(1, d.handle_key(kKeyEnter));
  EXPECT_STREQ(GetParam().normalised, d.get_value());
  EXPECT_EQ(GetParam().normalised, screen_text(80, 90, 10, 14));
}

// A month of 00 or above 12 becomes 12, then a day of 00 or past the month's end becomes its last
// day: 1997.00.00 gives 1997.12.31. 1900.02.29 stays, so 1900 counts as a leap year here, unlike
// in the Gregorian calendar.
INSTANTIATE_TEST_SUITE_P(Dates, DateNormaliseTest,
                         ::testing::Values(DateCase{"1997.02.30", "1997.02.28"}, DateCase{"1996.02.31", "1996.02.29"},
                                           DateCase{"1900.02.29", "1900.02.29"}, DateCase{"1997.13.05", "1997.12.05"},
                                           DateCase{"1997.04.31", "1997.04.30"}, DateCase{"1997.00.00", "1997.12.31"},
                                           DateCase{"1997.01.01", "1997.01.01"}, DateCase{"0000.06.31", "0000.06.30"}));

// The dots sit at positions 4 and 7. The fourth digit therefore moves the cursor to 5, and the
// eighth leaves it on 9, since no cell follows. Two steps left go from 9 to 8 and then over the
// dot to 6.
TEST_F(EditFieldTest, DateDigitsJumpTheDotsAndStopAtTheLastDay) {
  DateField d(80, 90, 14, 1);
  d.activate();
  type(d, {'1', '9', '9', '7'});
  EXPECT_EQ(5, d.position());
  type(d, {'0', '1', '0', '1'});
  EXPECT_EQ(9, d.position());
  EXPECT_EQ(9, bios_cursor_column() - 10);
  EXPECT_STREQ("1997.01.01", d.text());
  type(d, {kKeyLeft, kKeyLeft});
  EXPECT_EQ(6, d.position());
  type(d, {'x', kKeyBackspace, kKeyDel, kKeyEsc, kKeyUp});  // all ignored
  EXPECT_STREQ("1997.01.01", d.get_value());
  EXPECT_EQ(0, d.handle_key(kKeyEsc));
}

// An empty value is blank on screen, unlike the zeros of a new field. The '2' brings the zeros
// back as 2000.00.00, which Enter corrects to 2000.12.31.
TEST_F(EditFieldTest, EmptyDateShowsBlanksUntilAFirstDigitBringsTheDateBack) {
  DateField d(80, 90, 14, 1);
  d.activate();
  d.set_value("1997.03.08");
  EXPECT_EQ("1997.03.08", screen_text(80, 90, 10, 14));
  d.set_value("");
  EXPECT_EQ("          ", screen_text(80, 90, 10, 14));
  EXPECT_STREQ("", d.get_value());
  d.handle_key('2');
  d.handle_key(kKeyEnter);
  EXPECT_EQ("2000.12.31", screen_text(80, 90, 10, 14));
}

// The ten accepted characters leave the cursor at 10. Left, Backspace and Del then remove the two
// last zeros, leaving eight, so " !#|" fills the field to 12 and the remaining keys find no room.
TEST_F(EditFieldTest, NumberFieldTakesConditionCharactersOnly) {
  NumberField n(80, 90, 12, 14, 1);
  EXPECT_EQ(0, n.handle_key('5'));  // inactive: 0 and nothing typed
  EXPECT_STREQ("", n.get_value());
  n.activate();
  for (const char* p = ">=100&<200"; *p; ++p) n.handle_key(static_cast<KeyCode>(*p));
  type(n, {'a', 'Z', '*', '/', kHanzi, kKeyEsc, kKeyUp, kKeyDown, kKeyTab});
  EXPECT_STREQ(">=100&<200", n.get_value());
  EXPECT_EQ(">=100&<200  ", screen_text(80, 90, 12, 14));
  EXPECT_EQ(1, n.handle_key(kKeyEnter));
  type(n, {kKeyLeft, kKeyBackspace, kKeyDel});
  EXPECT_STREQ(">=100&<2", n.get_value());
  for (const char* p = " !#|%+-.9"; *p; ++p) n.handle_key(static_cast<KeyCode>(*p));
  EXPECT_STREQ(">=100&<2 !#|", n.get_value());  // full at 12
}

// Text without a leading number gives 0, so the result alone cannot tell "abc" from "0".
TEST(TextToLong, SkipsBlanksTakesSignStopsAtOtherCharacters) {
  EXPECT_EQ(0, text_to_long(""));
  EXPECT_EQ(12, text_to_long(" 12ab"));
  EXPECT_EQ(-5, text_to_long("-5"));
  EXPECT_EQ(7, text_to_long("\t\n+7"));
  EXPECT_EQ(0, text_to_long("abc"));
}

}  // namespace
