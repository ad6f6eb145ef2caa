/*
 * Checks the number, text and date conditions of a query: how saved text is parsed, which values
 * pass, and how the rows are edited and drawn. Most tests build a condition on the fixture's
 * window, feed it with load_text or typed keys, call parse and then try values against it. Saved
 * text starts with a mark, '1' for set and '0' for not set; a text condition adds its match mode
 * as the last byte, and a date condition holds two ten-byte dates. The fixture fixes today's date
 * and collects the error numbers shown on screen in g_errors, which the tests compare with what
 * they expect.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/dos/dos.h"
#include "platform/engine/engine.h"
#include "platform/speaker/speaker.h"
#include "query/condition_for_type.h"
#include "query/date_condition.h"
#include "query/number_condition.h"
#include "query/text_condition.h"
#include "screen/draw.h"
#include "screen/key_source.h"
#include "screen/window.h"
#include "tests/support/fixture.h"
#include "tests/support/screen_text.h"

namespace {

// Error numbers shown in the error box while a step ran (read off the box when
// it waits for its key).
std::vector<std::string> g_errors;
// Runs as the clock's wait hook and takes a wait of kKeyPauseMs as the box waiting for its key.
// Three cells are read at (224, 350) in colour 12, so a two-digit number arrives with a blank
// behind it, as "73 ".
void watch_error_box(uint64_t, uint32_t wait) {
  if (wait == kKeyPauseMs) g_errors.push_back(screen_text(160 + 8 + 56, 324 + 8 + 18, 3, 12));
}

// Gives each test an open window, a fixed date of 8 March 1997 and an empty error list. The
// default date range and the drawn dates in the tests depend on that day.
class ConditionTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    dos_set_fixed_date(DosDate{1997, 3, 8});
    window_ = window_create(144, 50, 496, 370, 7, 9);
    ASSERT_EQ(0, window_open(window_));
    g_errors.clear();
    clock_set_wait_hook(watch_error_box);
  }
  void TearDown() override {
    // The hook goes first, so that nothing is recorded while the window is taken down. The zero
    // date then replaces the fixed one, which would otherwise carry over into later tests.
    clock_set_wait_hook(nullptr);
    window_destroy(window_);
    dos_set_fixed_date(DosDate{0, 0, 0});
    ScreenTest::TearDown();
  }
  // Screen positions of a row of the condition window.
  static int row_y(int row) { return 50 + 8 + 18 * row + 14; }
  // The offsets follow the window's corner at (144, 50) plus 8: content column 128 is x 280, and
  // rows 0 and 1 are y 72 and 90. The drawing test uses some of these results as plain numbers.
  static int column_x(int content_x) { return 144 + 8 + content_x; }

  Window* window_ = nullptr;
};

// Takes year, month, day, while date_encode wants month, day, year. EXPECT is used because ASSERT
// cannot return from a function that yields a value.
DateValue day(short year, short month, short d) {
  DateValue v = 0;
  EXPECT_EQ(0, date_encode(month, d, year, &v));
  return v;
}

// The input is written without its mark; test_number must return 1 for the accepted values and 0
// for the refused ones.
struct NumberCase {
  const char* input;
  std::vector<double> accepted;
  std::vector<double> refused;
};

// As a double, 3 * 1.1 is slightly above 3.3, yet it must count as equal: "=3.3" and "<=3.3" take
// it and ">3.3" refuses it. The tolerance has to stay small, since 1234567.891 and 1234567.89 must
// differ. 705032704 is 5000000000 less 2 to the 32nd, the value a 32-bit wrap would give. A part
// without a relation accepts everything, which is why "1|=2" accepts 7.
const NumberCase kNumberCases[] = {
    {"100", {100, 5, -3, 0}, {}},  // no relation: every record
    {"=100", {100}, {99, 100.5, 0}},
    {"=12.5", {12.5}, {12, 12.6}},
    {"=0.05", {0.05}, {0.5, 0.005}},
    {"=0.123456", {0.123456}, {0.12345, 0.1234}},  // more than four fraction digits
    {">=1.25&<=2", {1.25, 1.5, 2}, {1.2, 2.01}},
    {">=100&<200", {100, 199.99}, {200, 99}},
    {"<>5", {6, 100}, {5, 4}},  // "<" then ">": greater than 5
    {"#=5", {5, 4, -1}, {6}},   // less or equal
    {"#5", {4, 6}, {5}},
    {"=1.14", {1.14}, {1.15}},
    {"=3.3", {3 * 1.1}, {3.31}},
    {"<=3.3", {3 * 1.1, 3}, {3.4}},
    {">3.3", {3.4}, {3 * 1.1}},
    {"=5000000000", {5000000000.0}, {705032704}},   // no 32-bit wrap
    {"=1234567.891", {1234567.891}, {1234567.89}},  // ten significant digits
    {"<-5", {-6, -100}, {-5, -4, 4}},
    {">-2.5&<0", {-1, -2.4}, {-2.5, 0, 1}},
    {">1&<3|=10", {2, 10}, {5, 1}},  // left to right: (>1 and <3) or =10
    {"1|=2", {7}, {}},
    {"", {0, 1}, {}},
    {"= 1 0 +", {10}, {1}},  // blanks and signs other than minus are passed over
};

class NumberConditionTest : public ConditionTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberConditionTest, AcceptsAndRefuses) {
  const NumberCase& c = GetParam();
  NumberCondition cond(window_, 0, "数量");
  // The "1" put in front is the mark, not part of the number: "=100" is loaded as "1=100".
  cond.load_text((std::string("1") + c.input).c_str());
  ASSERT_EQ(0, cond.parse());
  for (double v : c.accepted) EXPECT_EQ(1, cond.test_number(&v)) << c.input << " " << v;
  for (double v : c.refused) EXPECT_EQ(0, cond.test_number(&v)) << c.input << " " << v;
  EXPECT_TRUE(g_errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Inputs, NumberConditionTest, ::testing::ValuesIn(kNumberCases));

// Looks at the parsed parts themselves. Values are compared exactly, so "0.123456" must parse to
// the same double as the literal, and "=1.5.5" shows that a second point is dropped.
TEST_F(ConditionTest, NumberPartsReadTheirRelationsAndValues) {
  struct Parts {
    const char* input;
    int connectors;
    std::vector<char> relations;
    std::vector<double> values;
  };
  const Parts cases[] = {
      {"12.5", 0, {kRelationNone}, {12.5}},
      {"0.05", 0, {kRelationNone}, {0.05}},
      {"0.123456", 0, {kRelationNone}, {0.123456}},
      {">=1.25&<=2", 1, {kRelationGreaterEqual, kRelationLessEqual}, {1.25, 2}},
      {"<>5", 0, {kRelationGreater}, {5}},
      {"#=5", 0, {kRelationLessEqual}, {5}},
      {"#5", 0, {kRelationNotEqual}, {5}},
      {"<-5", 0, {kRelationLess}, {-5}},
      {"=1.5.5", 0, {kRelationEqual}, {1.55}},
      {"=1&=2|=3&=4|=5", 4, {'=', '=', '=', '=', '='}, {1, 2, 3, 4, 5}},
  };
  for (const Parts& c : cases) {
    NumberCondition cond(window_, 0, "数量");
    // The mark is '0' here, so parsing must work on a condition that is not set as well.
    cond.load_text((std::string("0") + c.input).c_str());
    ASSERT_EQ(0, cond.parse()) << c.input;
    // part_count counts connectors, not parts: "=1&=2|=3&=4|=5" gives 4 while its parts run from 0
    // to 4.
    EXPECT_EQ(c.connectors, cond.part_count()) << c.input;
    for (size_t i = 0; i < c.relations.size(); ++i) {
      EXPECT_EQ(c.relations[i], cond.part(static_cast<int>(i)).relation) << c.input << " part " << i;
      EXPECT_EQ(c.values[i], cond.part(static_cast<int>(i)).value) << c.input << " part " << i;
    }
  }
}

// Four connectors, and so five parts, are the limit. "a|b|c|d|e|f" has five connectors and fails;
// the 0 behind it is the match mode.
TEST_F(ConditionTest, FifthConnectorIsRefusedWithItsError) {
  NumberCondition number(window_, 0, "数量");
  number.load_text("1=1&=2|=3&=4|=5|=6");
  EXPECT_EQ(1, number.parse());
  TextCondition text(window_, 1, "名称");
  text.load_text("1a|b|c|d|e|f0");
  EXPECT_EQ(1, text.parse());
  // One error per refused parse. The same text object is then loaded again with four connectors,
  // so a refusal must not spoil later use.
  EXPECT_EQ((std::vector<std::string>{"147", "147"}), g_errors);
  text.load_text("1a|b|c|d|e0");
  EXPECT_EQ(0, text.parse());
  EXPECT_EQ(4, text.part_count());
  EXPECT_STREQ("e", text.part_text(4));
}

// The second parse has to replace the parts of the first; if it added to them, the connector count
// would grow past 2 for the text and past 1 for the number.
TEST_F(ConditionTest, ParsingAgainReadsTheSameParts) {
  TextCondition text(window_, 0, "名称");
  text.load_text("1a|b|c0");
  ASSERT_EQ(0, text.parse());
  ASSERT_EQ(0, text.parse());
  EXPECT_EQ(2, text.part_count());
  EXPECT_STREQ("a", text.part_text(0));
  NumberCondition number(window_, 1, "数量");
  number.load_text("1>1&<3");
  ASSERT_EQ(0, number.parse());
  ASSERT_EQ(0, number.parse());
  EXPECT_EQ(1, number.part_count());
  const double two = 2;
  EXPECT_EQ(1, number.test_number(&two));
}

// The mode is the last byte of the saved text: '0' looks for a part anywhere in the value, '1'
// wants the whole value to equal it.
struct TextCase {
  const char* input;
  char mode;
  std::vector<const char*> accepted;
  std::vector<const char*> refused;
};

// Connectors are applied from left to right without precedence. The "A|B&C" row proves it: if &
// bound tighter, "A" alone would pass, but it must be refused. Blanks and control characters are
// dropped from the input, so "A B" looks for "AB" and does not find it in "A B".
const TextCase kTextCases[] = {
    {"北京|上海", '0', {"北京", "北京市", "上海港", "在上海"}, {"广州", ""}},
    {"#北京", '0', {"上海", ""}, {"北京", "北京市"}},
    {"北京|", '0', {"广州", "", "北京"}, {}},  // an empty part is in every value
    {"A B", '0', {"AB", "xABy"}, {"A B", "A"}},
    {"A|B&C", '0', {"AC", "BC", "ABC"}, {"A", "B", "C"}},  // (A or B) and C
    {"本", '0', {"本", "日本", "本子"}, {"北京"}},         // 北京 holds the bytes of 本 across its two characters
    {"京", '0', {"北京"}, {"本\xA9\xB1"}},                 // and 本┱ those of 京
    {"北京", '1', {"北京"}, {"北京市", "在北京"}},
    {"北京|上海", '1', {"北京", "上海"}, {"北京市"}},
    {"#北京", '1', {"北京市"}, {"北京"}},
    {"a\x7F\tb", '0', {"ab"}, {"a"}},
};

class TextConditionTest : public ConditionTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextConditionTest, AcceptsAndRefuses) {
  const TextCase& c = GetParam();
  TextCondition cond(window_, 0, "名称");
  // Mark, input and mode are joined without separators, as in "1北京|上海0".
  cond.load_text((std::string("1") + c.input + c.mode).c_str());
  ASSERT_EQ(0, cond.parse());
  for (const char* v : c.accepted) EXPECT_EQ(1, cond.test_text(v)) << c.input << " in " << v;
  for (const char* v : c.refused) EXPECT_EQ(0, cond.test_text(v)) << c.input << " in " << v;
}

INSTANTIATE_TEST_SUITE_P(Inputs, TextConditionTest, ::testing::ValuesIn(kTextCases));

TEST_F(ConditionTest, TextPartsMatchOnlyWholeCharacters) {
  // 本 is B1 BE; 北京 is B1 B1 BE A9, which holds B1 BE across its two characters.
  EXPECT_FALSE(text_contains("北京", "本"));
  // Here the match starts at byte 2, where a character begins; in 北京 the same two bytes start at
  // byte 1, inside a character.
  EXPECT_TRUE(text_contains("日本", "本"));
  // A part that is half a character matches no character.
  EXPECT_FALSE(text_contains("北京", "\xB1"));
  // Single-byte letters shift the boundaries: after "a" the match at byte 1 does start a
  // character.
  EXPECT_TRUE(text_contains("ab北京", "b北"));
  EXPECT_TRUE(text_contains("abc", ""));
  EXPECT_FALSE(text_contains("", "a"));
}

TEST_F(ConditionTest, TextPartsKeepNegationAndConnectors) {
  TextCondition cond(window_, 0, "名称");
  // The # negates its part even from the middle and is removed from the text, as is the blank.
  // Each connector is kept with the part before it, and the final | leaves an empty third part.
  cond.load_text("1北#京&上 海|0");
  ASSERT_EQ(0, cond.parse());
  EXPECT_EQ(2, cond.part_count());
  EXPECT_STREQ("北京", cond.part_text(0));
  EXPECT_EQ('#', cond.part(0).negation);
  EXPECT_EQ('&', cond.part(0).connector);
  EXPECT_STREQ("上海", cond.part_text(1));
  EXPECT_EQ('|', cond.part(1).connector);
  EXPECT_STREQ("", cond.part_text(2));
  // An index past the fifth part gives null, not an empty string.
  EXPECT_EQ(nullptr, cond.part_text(5));
}

TEST_F(ConditionTest, EqualDatesAcceptExactlyThatDay) {
  DateCondition cond(window_, 0, "日期");
  // The mark is followed by both dates with nothing between them: "1997.03.08" twice.
  cond.load_text("11997.03.081997.03.08");
  ASSERT_EQ(0, cond.parse());
  const DateValue d = day(1997, 3, 8), before = day(1997, 3, 7), after = day(1997, 3, 9);
  EXPECT_EQ(1, cond.test_date(&d));
  EXPECT_EQ(0, cond.test_date(&before));
  EXPECT_EQ(0, cond.test_date(&after));
  EXPECT_TRUE(g_errors.empty());
}

TEST_F(ConditionTest, DateRangeIncludesBothEnds) {
  DateCondition cond(window_, 0, "日期");
  cond.load_text("11996.12.311997.01.31");
  DateValue from = 0, to = 0;
  // get_range is called without parse before it, so it must read the loaded dates by itself.
  ASSERT_EQ(0, cond.get_range(&from, &to));
  EXPECT_EQ(day(1996, 12, 31), from);
  EXPECT_EQ(day(1997, 1, 31), to);
  for (DateValue v : {from, to, day(1997, 1, 15)}) EXPECT_EQ(1, cond.test_date(&v));
  // A blank date counts as outside the range, along with the days just before and after it.
  for (DateValue v : {day(1996, 12, 30), day(1997, 2, 1), kEngineBlankDate}) EXPECT_EQ(0, cond.test_date(&v));
  // The new range has to take effect without another parse.
  cond.set_range(day(1997, 2, 1), day(1997, 2, 1));
  const DateValue feb = day(1997, 2, 1);
  EXPECT_EQ(1, cond.test_date(&feb));
}

// Whole lists are compared, so each bad text must show exactly one error box. Either date may be
// the bad one: the second case has a wrong first date, the third a wrong last date.
TEST_F(ConditionTest, BadDatesShowTheirErrors) {
  struct Bad {
    const char* text;
    const char* error;
  };
  const Bad cases[] = {
      {"11997.03.091997.03.08", "148"},  // reversed
      {"11997.02.301997.03.08", "73 "},  // no such day: the engine's date error
      {"11997.03.081997.13.01", "73 "},
  };
  for (const Bad& c : cases) {
    g_errors.clear();
    DateCondition cond(window_, 0, "日期");
    cond.load_text(c.text);
    EXPECT_EQ(1, cond.parse()) << c.text;
    EXPECT_EQ(std::vector<std::string>{c.error}, g_errors) << c.text;
  }
}

// The range starts on the same day a year earlier. 29 February falls back to the 28th, but 28
// February 1997 still gives 28 February 1996, although that year had a 29th.
TEST_F(ConditionTest, DefaultRangeIsTheLastYearUpToToday) {
  struct Today {
    DosDate date;
    const char* from;
    const char* to;
  };
  const Today cases[] = {
      {{1997, 3, 8}, "1996.03.08", "1997.03.08"},
      {{1996, 2, 29}, "1995.02.28", "1996.02.29"},  // the year before has no 29 February
      {{2000, 2, 29}, "1999.02.28", "2000.02.29"},
      {{1997, 2, 28}, "1996.02.28", "1997.02.28"},
      {{2001, 12, 1}, "2000.12.01", "2001.12.01"},
  };
  for (const Today& c : cases) {
    // No text is loaded afterwards, so the dates are the ones the condition starts with; today
    // must therefore be set before it is built.
    dos_set_fixed_date(c.date);
    DateCondition cond(window_, 0, "日期");
    EXPECT_STREQ(c.from, cond.from_text());
    EXPECT_STREQ(c.to, cond.to_text());
    EXPECT_EQ(0, cond.parse()) << c.from;
  }
  EXPECT_TRUE(g_errors.empty());
}

TEST_F(ConditionTest, SavedTextsReadBackAlike) {
  TextCondition text(window_, 0, "名称");
  text.load_text("1北京|上海1");
  EXPECT_EQ(1, text.is_set());
  EXPECT_STREQ("北京|上海", text.input());
  EXPECT_EQ('1', text.match_mode());
  EXPECT_STREQ("1北京|上海1", text.save_text());
  // Changing the mode alters just the last byte of the saved text.
  text.set_match_mode('0');
  EXPECT_STREQ("1北京|上海0", text.save_text());

  NumberCondition number(window_, 1, "数量");
  number.load_text("0>=1.25&<=2");
  EXPECT_EQ(0, number.is_set());
  EXPECT_STREQ("0>=1.25&<=2", number.save_text());

  DateCondition date(window_, 2, "日期");
  date.load_text("11996.01.011997.03.08");
  EXPECT_STREQ("1996.01.01", date.from_text());
  EXPECT_STREQ("1997.03.08", date.to_text());
  EXPECT_STREQ("11996.01.011997.03.08", date.save_text());

  // Forty bytes of input: the longest texts of each kind.
  const std::string forty(40, '9');
  text.load_text(("1" + forty + "0").c_str());
  // The mark, 40 bytes of input and the mode make 42. A number has no mode and gives 41; a date
  // gives 1 + 10 + 10 = 21.
  EXPECT_EQ(42u, std::string(text.save_text()).size());
  number.load_text(("1" + forty).c_str());
  EXPECT_EQ(41u, std::string(number.save_text()).size());
  EXPECT_EQ(21u, std::string(date.save_text()).size());
}

// Text of one byte or none leaves an empty input that still parses, and input over 40 bytes is cut
// to 40.
TEST_F(ConditionTest, ShortOrEmptySavedTextsLeaveSoundConditions) {
  TextCondition text(window_, 0, "名称");
  for (const char* t : {"", "1", "0", "x"}) {
    text.load_text(t);
    EXPECT_STREQ("", text.input()) << t;
    EXPECT_EQ(0, text.parse());
  }
  text.load_text(("1" + std::string(60, 'a') + "1").c_str());
  EXPECT_EQ(40u, std::string(text.input()).size());

  DateCondition date(window_, 0, "日期");
  // The four bytes after the mark fill the first date, padded with blanks to ten. The last date is
  // absent from the text and keeps its default, the fixed day.
  date.load_text("11997");
  EXPECT_STREQ("1997      ", date.from_text());
  EXPECT_STREQ("1997.03.08", date.to_text());
  EXPECT_EQ(1, date.parse());  // the from date is no date
}

TEST_F(ConditionTest, MarksBeepWhenNothingChanges) {
  TextCondition cond(window_, 0, "名称");
  // A label is 12 bytes: two for the mark, eight for the padded name, then a colon and a blank.
  EXPECT_STREQ("  名称    : ", cond.label());
  const uint64_t beeps = speaker_tone_count();
  cond.clear_mark();
  EXPECT_GT(speaker_tone_count(), beeps);
  cond.set_mark();
  EXPECT_EQ(1, cond.is_set());
  EXPECT_STREQ("\xA5\xFA名称    : ", cond.label());
  // The count is read afresh after the first set_mark, so the test does not depend on whether that
  // call sounded a tone.
  const uint64_t after_set = speaker_tone_count();
  cond.set_mark();
  EXPECT_GT(speaker_tone_count(), after_set);
  cond.clear_mark();
  EXPECT_EQ(0, cond.is_set());
  EXPECT_STREQ("  名称    : ", cond.label());
}

TEST_F(ConditionTest, LabelsAreCutToEightBytesOnACharacter) {
  NumberCondition cond(window_, 0, "一二三四五");
  EXPECT_STREQ("  一二三四: ", cond.label());
  // The name has 9 bytes, and a cut at 8 would split the last character. It is cut to 7 and padded
  // with a blank instead.
  NumberCondition odd(window_, 0, "abc一二三");
  EXPECT_STREQ("  abc一二 : ", odd.label());
}

TEST_F(ConditionTest, TypedTextIsConfirmedWithEnterAndReconfirmingBeepsButKeepsIt) {
  TextCondition cond(window_, 0, "名称");
  cond.edit_row(0);
  EXPECT_EQ(1, cond.editing());
  ASSERT_NE(nullptr, cond.edit_field());
  // edit_key returns 1 while the editing goes on and 0 once Enter ends it.
  for (KeyCode k : {KeyCode('a'), double_byte_code("北"), KeyCode('|')}) EXPECT_EQ(1, cond.edit_key(k));
  EXPECT_EQ(0, cond.edit_key(kKeyEnter));
  EXPECT_EQ(0, cond.editing());
  EXPECT_EQ(nullptr, cond.edit_field());
  EXPECT_EQ(1, cond.is_set());
  EXPECT_STREQ("a北|", cond.input());

  cond.edit_row(0);
  // The condition is already set, so confirming it again changes no mark and beeps, but the new
  // text must still be taken.
  const uint64_t beeps = speaker_tone_count();
  EXPECT_EQ(1, cond.edit_key('b'));
  EXPECT_EQ(0, cond.edit_key(kKeyEnter));
  EXPECT_GT(speaker_tone_count(), beeps);
  EXPECT_STREQ("ba北|", cond.input());  // the cursor starts at the front
}

TEST_F(ConditionTest, NumberFieldTakesOnlyConditionCharacters) {
  NumberCondition cond(window_, 0, "数量");
  cond.edit_row(2);
  // The 'x' is swallowed, which leaves ">=-5". The results are not checked here, only the text
  // that remains.
  for (KeyCode k : {KeyCode('>'), KeyCode('='), KeyCode('x'), KeyCode('-'), KeyCode('5')}) cond.edit_key(k);
  EXPECT_EQ(0, cond.edit_key(kKeyEnter));
  EXPECT_STREQ(">=-5", cond.input());
  ASSERT_EQ(0, cond.parse());
  const double v = -5;
  EXPECT_EQ(1, cond.test_number(&v));
}

TEST_F(ConditionTest, DateIsTypedIntoTwoFieldsInTurn) {
  DateCondition cond(window_, 0, "日期");
  cond.edit_row(1);
  ASSERT_NE(nullptr, cond.from_field());
  for (char c : std::string("19970101")) EXPECT_EQ(1, cond.edit_key(static_cast<KeyCode>(c)));
  // Enter on the first date moves to the second and returns 1, and the condition is not yet set.
  // Only Enter on the second date sets it and ends the editing.
  EXPECT_EQ(1, cond.edit_key(kKeyEnter));
  EXPECT_EQ(1, cond.on_to_field());
  EXPECT_STREQ("1997.01.01", cond.from_text());
  EXPECT_EQ(0, cond.is_set());
  for (char c : std::string("19970231")) EXPECT_EQ(1, cond.edit_key(static_cast<KeyCode>(c)));
  EXPECT_EQ(0, cond.edit_key(kKeyEnter));
  EXPECT_STREQ("1997.02.28", cond.to_text());  // the field corrects the day
  EXPECT_EQ(1, cond.is_set());
  EXPECT_EQ(0, cond.editing());
  EXPECT_EQ(nullptr, cond.from_field());
  EXPECT_EQ(nullptr, cond.to_field());
  EXPECT_EQ(0, cond.parse());
}

TEST_F(ConditionTest, RowsInDisplayAndEntryState) {
  TextCondition text(window_, 0, "名称");
  text.load_text("1北京|上海0");
  text.show_row(0);
  EXPECT_EQ("  ", screen_text(column_x(0), row_y(0), 2, 0));
  EXPECT_EQ("\xA5\xFA名称    : ", screen_text(column_x(16), row_y(0), 12, 0));
  EXPECT_EQ("北京|上海", screen_text(column_x(128), row_y(0), 9, 0));
  // The value area is 41 cells of 8 by 16 pixels. Colours 0 and 7 must add up to its whole area,
  // so no pixel may have another colour.
  EXPECT_EQ(41 * 8 * 16, count_pixels(column_x(128), row_y(0), 41 * 8, 16, 0) +
                             count_pixels(column_x(128), row_y(0), 41 * 8, 16, 7));

  // Entry state: the pointer, and the edit field over the value in yellow on blue.
  text.edit_row(0);
  EXPECT_EQ("\xA6\xBC", screen_text(column_x(0), row_y(0), 2, 0));
  EXPECT_EQ("北京|上海", screen_text(280, 72, 9, 14));
  // The 40 cells of the edit field must cover the old value completely, so no pixel of colour 7
  // may show through.
  EXPECT_EQ(0, count_pixels(280, 72, 320, 16, 7));

  // Later draws repaint only the mark cells of the label.
  text.show_row(0);
  // Paints the ten label cells behind the mark in colour 4. If the next draw touched them, fewer
  // than 80 * 16 = 1280 pixels of that colour would be left.
  fill_rect(static_cast<uint16_t>(column_x(32)), static_cast<uint16_t>(row_y(0)), 80, 16, 4);
  text.clear_mark();
  text.show_row(0);
  EXPECT_EQ("  ", screen_text(column_x(16), row_y(0), 2, 0));
  EXPECT_EQ(80 * 16, count_pixels(column_x(32), row_y(0), 80, 16, 4));

  DateCondition date(window_, 1, "日期");
  date.show_row(1);
  EXPECT_EQ("1996.03.08", screen_text(column_x(128), row_y(1), 10, 0));
  EXPECT_EQ("\xA6\xBC", screen_text(column_x(224), row_y(1), 2, 0));
  EXPECT_EQ("1997.03.08", screen_text(column_x(256), row_y(1), 10, 0));
  date.edit_row(1);
  EXPECT_EQ("1996.03.08", screen_text(280, 90, 10, 14));
  EXPECT_EQ("1997.03.08", screen_text(408, 90, 10, 14));
  // The first date's field is ten cells wide and must consist of colours 2 and 14 alone.
  EXPECT_EQ(10 * 8 * 16, count_pixels(280, 90, 80, 16, 2) + count_pixels(280, 90, 80, 16, 14));
}

// The kind follows from the field type: "A20" shows that a length after the letter does not
// matter, and N, $ and S all give number conditions. "M" and an empty type have no condition, so
// the result is null and must be checked before use.
TEST_F(ConditionTest, EachFieldTypeGetsItsKindOfCondition) {
  const struct {
    const char* type;
    char code;
  } cases[] = {{"A20", '1'}, {"N", '2'}, {"$", '2'}, {"S", '2'}, {"D", '3'}};
  for (const auto& c : cases) {
    auto cond = condition_for_type(c.type, window_, 3, "字段");
    ASSERT_NE(nullptr, cond) << c.type;
    EXPECT_EQ(c.code, cond->type_code()) << c.type;
    EXPECT_EQ(3, cond->index());
    EXPECT_EQ(0, cond->is_set());
  }
  EXPECT_EQ(nullptr, condition_for_type("M", window_, 0, "x"));
  EXPECT_EQ(nullptr, condition_for_type("", window_, 0, "x"));
}

}  // namespace
