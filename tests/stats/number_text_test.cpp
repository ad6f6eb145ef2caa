// The number and percentage texts of the result table.
#include <gtest/gtest.h>

#include "stats/number_text.h"

namespace {

struct Case {
  double value;
  const char* text;
};

TEST(NumberText, SumsKeepThreeDigitsMoreThanTheirWholePart) {
  const Case cases[] = {
      {1234.567, "1234.57"},
      {-3.2, "-3.2"},
      {5.25, "5.25"},
      {0.5, "0.5"},
      {0, "0"},
      {100, "100"},
      {-0.25, "-0.25"},
      {316.1234, "316.12"},
      {317.1234, "317.123"},  // log10 317 rounds up to 3
      {3734568.14, "3734568.14"},
      {123456789.5, "123456789.5"},
  };
  for (const Case& c : cases) {
    char text[kNumberTextSize];
    format_sum(c.value, text, sizeof text);
    EXPECT_STREQ(c.text, text) << c.value;
  }
}

TEST(NumberText, SharesArePercentagesOfFourDigitsCutAtTheirSixthByte) {
  const Case cases[] = {
      {0.256, "25.6%"},
      {1, "100%"},
      {0, "0%"},
      {-1, "-100%"},
      {0.003676, "0.367%"},
      {-0.2667, "-26.6%"},
      {0.007904, "0.790%"},
      {0.123456, "12.35%"},
      {-0.285714, "-28.5%"},
      {0.001234, "0.123%"},
      {2, "200%"},
      {0.99996, "100%"},
      {-26, "-2600%"},
      {-0.0, "0%"},
      // Where general notation takes an exponent, fixed notation.
      {123.45, "12345%"},   // not "1.234%"
      {1234.5, "123450%"},  // a whole part that does not fit is kept whole
      {1e-7, "0%"},
      {-1e-9, "0%"},
      {0.0000012, "0.000%"},
  };
  for (const Case& c : cases) {
    char text[kNumberTextSize];
    format_share(c.value, text, sizeof text);
    EXPECT_STREQ(c.text, text) << c.value;
  }
}

// Five bytes hold four characters and the terminator. The finished text is cut, not rounded again,
// so a share can lose its percent sign.
TEST(NumberText, TextsAreCutAtTheirBuffer) {
  char text[5];
  format_sum(123456.75, text, sizeof text);
  EXPECT_STREQ("1234", text);
  format_share(0.256, text, sizeof text);
  EXPECT_STREQ("25.6", text);
}

}  // namespace
