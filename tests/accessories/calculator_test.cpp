#include "accessories/calculator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CalcCase {
  const char* name;
  const char* keys;  // \b Backspace, \r Enter, \x7f Del
  const char* display;
  int refused;  // keys that did nothing (they beep)
  bool memory;
  bool error;
};

class CalculatorKeys : public ::testing::TestWithParam<CalcCase> {};

TEST_P(CalculatorKeys, ShowsWhatADeskCalculatorShows) {
  const CalcCase& c = GetParam();
  Calculator calc;
  int refused = 0;
  for (const char* p = c.keys; *p; ++p) {
    KeyCode key = static_cast<unsigned char>(*p);
    if (*p == '\x7f') key = kKeyDel;
    if (!calc.press(key)) ++refused;
  }
  EXPECT_STREQ(c.display, calc.display());
  EXPECT_EQ(c.refused, refused);
  EXPECT_EQ(c.memory, calc.has_memory());
  EXPECT_EQ(c.error, calc.has_error());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CalculatorKeys,
    ::testing::Values(
        CalcCase{"Add", "12+7=", "19", 0, false, false}, CalcCase{"EnterIsEquals", "12+7\r", "19", 0, false, false},
        CalcCase{"ImmediateExecution", "2+3*4=", "20", 0, false, false},
        CalcCase{"RunningResultShown", "12-5+", "7", 0, false, false},
        CalcCase{"SecondOperationReplacesTheFirst", "7+-2=", "5", 0, false, false},
        CalcCase{"Divide", "10/4=", "2.5", 0, false, false},
        CalcCase{"TenSignificantDigits", "1/3=", "0.3333333333", 0, false, false},
        CalcCase{"LastDigitRounded", "2/3=", "0.6666666667", 0, false, false},
        CalcCase{"NoBinaryNoise", "0.1+0.2=", "0.3", 0, false, false},
        CalcCase{"LettersXMultiplies", "3x4=", "12", 0, false, false},
        CalcCase{"EqualsWithoutSecondSquares", "5*=", "25", 0, false, false},
        CalcCase{"EqualsAgainRepeats", "2+3==", "8", 0, false, false},
        CalcCase{"PercentOfProduct", "200*5%", "10", 0, false, false},
        CalcCase{"PercentAdded", "200+5%", "210", 0, false, false},
        CalcCase{"PercentTakenOff", "200-5%", "190", 0, false, false},
        CalcCase{"PercentRatio", "50/200%", "25", 0, false, false},
        CalcCase{"PercentAlone", "8%", "0.08", 0, false, false},
        CalcCase{"EleventhDigitRefused", "12345678901", "1234567890", 1, false, false},
        CalcCase{"EleventhDecimalRefused", "0.00000000001", "0.0000000000", 1, false, false},
        CalcCase{"LeadingZerosDoNotCount", "0.1234567890", "0.1234567890", 0, false, false},
        CalcCase{"PointStartsWithZero", ".5", "0.5", 0, false, false},
        CalcCase{"SecondPointRefused", "1..5", "1.5", 1, false, false},
        CalcCase{"OverflowIsAnError", "9999999999+1=", "0", 0, false, true},
        CalcCase{"ProductOverflow", "1234567890*10=", "0", 0, false, true},
        CalcCase{"DivisionByZeroIsAnError", "1/0=", "0", 0, false, true},
        CalcCase{"ErrorTakesOnlyClear", "1/0=5+", "0", 2, false, true},
        CalcCase{"ClearEndsTheError", "1/0=C4", "4", 0, false, false},
        CalcCase{"DelClears", "12+3\x7f", "0", 0, false, false}, CalcCase{"SignOfEntry", "5S", "-5", 0, false, false},
        CalcCase{"SignedSecondOperand", "5+3S=", "2", 0, false, false},
        CalcCase{"SignOfResult", "3+4=S", "-7", 0, false, false}, CalcCase{"SignTwice", "5SS", "5", 0, false, false},
        CalcCase{"DigitAfterSignOfResultStartsANumber", "3+4=S5", "5", 0, false, false},
        CalcCase{"DigitAfterRecallStartsANumber", "9PR3", "3", 0, true, false},
        CalcCase{"Backspace", "123\b", "12", 0, false, false},
        CalcCase{"BackspaceToZero", "7\b\b", "0", 0, false, false},
        CalcCase{"BackspaceOnResultRefused", "2+2=\b", "4", 1, false, false},
        CalcCase{"ClearEntryKeepsTheOperation", "12+9E3=", "15", 0, false, false},
        CalcCase{"MemoryPlus", "5P3PR", "8", 0, true, false}, CalcCase{"MemoryMinus", "5P2QR", "3", 0, true, false},
        CalcCase{"MemoryPlusFinishesTheOperation", "2+3PR", "5", 0, true, false},
        CalcCase{"MemoryRecallIsAnOperand", "4PC10-R=", "6", 0, true, false},
        CalcCase{"MemoryClear", "5PL", "5", 0, false, false},
        CalcCase{"ClearKeepsTheMemory", "5PC", "0", 0, true, false},
        CalcCase{"OtherKeysRefused", "5#", "5", 1, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CalculatorFormat, TenSignificantDigitsWithoutExponent) {
  struct {
    double value;
    const char* text;
  } cases[] = {{0, "0"},
               {-0.0, "0"},
               {1e9, "1000000000"},
               {9999999999.4, "9999999999"},
               {-2.5, "-2.5"},
               {123.456789012, "123.456789"},
               {1.5e-11, "0"},
               {0.00012345678912, "0.0001234568"}};
  for (const auto& c : cases) {
    char out[24];
    ASSERT_TRUE(calculator_format(c.value, out, sizeof out)) << c.value;
    EXPECT_STREQ(c.text, out) << c.value;
  }
  char out[24];
  EXPECT_FALSE(calculator_format(9999999999.6, out, sizeof out));  // rounds to eleven digits
  EXPECT_FALSE(calculator_format(1e300 * 1e300, out, sizeof out));
}

}  // namespace
