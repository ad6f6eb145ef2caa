#include "screen/help_viewer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/bios/keyboard.h"
#include "platform/clock/clock.h"
#include "platform/dos/encoding.h"
#include "platform/speaker/speaker.h"
#include "platform/vga/vga.h"
#include "screen/cursor.h"
#include "screen/key_source.h"
#include "tests/support/fixture.h"
#include "tests/support/screen_text.h"

namespace {

constexpr int kRowX = 32, kRowY = 214;  // window (8, 180) + 8 + row position (16, 26)

// The 200 numbered lines are written afresh for each test; a test that needs another file
// overwrites or removes it.
class HelpViewerTest : public ScreenTest {
 protected:
  void SetUp() override {
    // An override replaces the base SetUp, so the base must be called here or the screen setup
    // would not run.
    ScreenTest::SetUp();
    // Line n of the file reads "Lnnn", CR LF line ends as a DOS text file has them.
    std::string text;
    for (int n = 0; n < 200; ++n) {
      char line[16];
      std::snprintf(line, sizeof line, "L%03d\r\n", n);
      text += line;
    }
    write_help(text);
  }
  // ASSERT_TRUE needs a void function and leaves only this one: after a failed write the calling
  // test still goes on.
  void write_help(const std::string& text) {
    ASSERT_TRUE(write_file(dir_.file(kHelpFile), std::vector<uint8_t>(text.begin(), text.end())));
  }
  // Rows are 18 pixels apart, so row 1 is read at y 232. Text in a colour other than 10 is not
  // what this looks for.
  static std::string row(int i) { return screen_text(kRowX, kRowY + 18 * i, 40, 10); }
  // Takes at most 40 bytes; a longer string would make the unsigned pad length wrap round.
  static std::string padded(const std::string& s) { return s + std::string(40 - s.size(), ' '); }
};

// The top line counts from the start of the topic, not of the file.
struct ScrollCase {
  const char* name;
  int16_t topic;
  std::vector<uint16_t> keys;  // Esc is added
  int16_t top;
  int beeps;
};

class HelpScrollTest : public HelpViewerTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(HelpScrollTest, MovesTheTopLineOrBeeps) {
  const ScrollCase& c = GetParam();
  std::vector<uint16_t> keys = c.keys;
  keys.push_back(kKeyEsc);
  operator_keys(keys);
  // The tone counter keeps running, so the difference is what counts. One beep is 8 tones.
  uint64_t tones = speaker_tone_count();
  HelpViewer viewer(c.topic);
  ASSERT_FALSE(viewer.is_failed());
  viewer.help_run();
  EXPECT_EQ(c.top, viewer.top_line());
  EXPECT_EQ(static_cast<uint64_t>(8 * c.beeps), speaker_tone_count() - tones);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HelpScrollTest,
    ::testing::Values(
        // Topic 0 has 4 lines: nothing to scroll.
        ScrollCase{"ShortTopicDownBeeps", 0, {kKeyDown}, 0, 1}, ScrollCase{"ShortTopicPgDnBeeps", 0, {kKeyPgDn}, 0, 1},
        ScrollCase{"ShortTopicUpBeepsAtTop", 0, {kKeyUp}, 0, 1},
        ScrollCase{"ShortTopicPgUpBeepsAtTop", 0, {kKeyPgUp}, 0, 1},
        // Topic 3 has 52 lines.
        ScrollCase{"PgDnStepsByTen", 3, {kKeyPgDn, kKeyPgDn, kKeyPgDn}, 30, 0},
        ScrollCase{"PgDnStopsAtFifty", 3, {kKeyPgDn, kKeyPgDn, kKeyPgDn, kKeyPgDn, kKeyPgDn, kKeyPgDn}, 50, 1},
        ScrollCase{"DownStopsAtFortyTwo", 3, std::vector<uint16_t>(43, kKeyDown), 42, 1},
        ScrollCase{"DownBeepsPastFortyTwo", 3, {kKeyPgDn, kKeyPgDn, kKeyPgDn, kKeyPgDn, kKeyPgDn, kKeyDown}, 50, 1},
        ScrollCase{"PgUpFromFiveGoesToZero", 3, {kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyPgUp}, 0, 0},
        ScrollCase{"PgUpStepsByTen", 3, {kKeyPgDn, kKeyPgDn, kKeyDown, kKeyPgUp}, 11, 0},
        ScrollCase{"UpStepsByOne", 3, {kKeyPgDn, kKeyUp, kKeyUp}, 8, 0},
        ScrollCase{"OtherKeysBeep", 3, {'a', kKeyEnter, kKeyHome, kKeyF1, 0xB1C8}, 0, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HelpViewerTest, ShowsTheTopicLinesInItsWindowAndGivesTheScreenBack) {
  std::vector<uint8_t> before = visible_screen();
  {
    HelpViewer viewer(3);  // lines 14 to 65 of the file
    ASSERT_FALSE(viewer.is_failed());
    EXPECT_EQ(52, viewer.line_count());
    for (int i = 0; i < 10; ++i) {
      char want[16];
      std::snprintf(want, sizeof want, "L%03d", 14 + i);
      EXPECT_EQ(padded(want), row(i)) << i;
    }
    EXPECT_EQ("帮助信息窗口  【Esc 键退出】", screen_text(96, 188, 28, 14));
    EXPECT_EQ(3, vga_pixel(20, 250));  // the window's colour between the rows' text
    // The groove: four dithered lines from (11, 210) up to (8, 207), white at the top.
    EXPECT_EQ(15, vga_pixel(9, 207));
    EXPECT_EQ(3, vga_pixel(8, 207));
    EXPECT_EQ(0, vga_pixel(12, 210));
    operator_keys({kKeyPgDn, kKeyPgDn, kKeyPgDn, kKeyPgDn, kKeyPgDn, kKeyEsc});
    viewer.help_run();
    EXPECT_EQ(padded("L064"), row(0));
    EXPECT_EQ(padded("L065"), row(1));
    for (int i = 2; i < 10; ++i) EXPECT_EQ(std::string(40, ' '), row(i)) << i;
  }
  EXPECT_EQ(before, visible_screen());
  HelpViewer outside(kHelpTopicCount);  // an index outside the table opens nothing
  EXPECT_TRUE(outside.is_failed());
  EXPECT_EQ(before, visible_screen());
}

// Script keys and operator keys are two separate queues. F1 from the script opens help, and the
// viewer must then take its keys from the operator, or it would swallow the x and y meant for the
// dialogue.
TEST_F(HelpViewerTest, KeyScriptStandsStillWhileHelpIsOpen) {
  set_help_runner(show_help);
  script_keys({kKeyF1, 'x', 'y'});
  operator_keys({kKeyPgDn, kKeyDown, kKeyUp, 'q', kKeyEsc});
  // The F1 is used up by opening help, so the caller gets the key after it.
  EXPECT_EQ('x', read_key_help(5));
  EXPECT_EQ(2u, key_script_keys_read());  // F1 and x; the viewer's five keys came from the operator
  EXPECT_FALSE(bios_keyboard_has_file_keys());
  EXPECT_EQ('y', read_key_help(5));
}

// Two file keys cost two pauses. With no file keys the viewer still returns, after a single pause.
// In interactive mode no time is added, even for file keys.
TEST_F(HelpViewerTest, ViewerKeysArePacedOnlyWhereNoPersonAnswers) {
  struct {
    bool interactive;
    bool file_keys;
    uint64_t ms;
  } cases[] = {{false, true, 2 * kKeyPauseMs}, {false, false, kKeyPauseMs}, {true, true, 0}};
  for (const auto& c : cases) {
    bios_keyboard_set_interactive(c.interactive);
    if (c.file_keys) {
      operator_keys({kKeyDown, kKeyEsc});
    } else {
      operator_keys({});
    }
    uint64_t start = clock_now_ms();
    show_help(3);
    EXPECT_EQ(c.ms, clock_now_ms() - start) << c.interactive << c.file_keys;
  }
  // The setting is global, so it is put back for the tests that follow.
  bios_keyboard_set_interactive(false);
}

TEST_F(HelpViewerTest, CursorComesBackWithItsShape) {
  cursor_place(15, 40, 0x10);
  {
    HelpViewer viewer(2);
    // The cursor is hidden while the window is open.
    EXPECT_EQ(0, cursor_get_shape());
  }
  EXPECT_EQ(0x10, cursor_get_shape());
  // The position packs the row in the high byte and the column in the low one: 15 * 256 + 40 =
  // 3880.
  EXPECT_EQ(15 * 256 + 40, cursor_get_position());
}

TEST_F(HelpViewerTest, MissingFileOpensNothingSaysSoOnceAndF1GoesBackToTheDialogue) {
  std::remove(dir_.file(kHelpFile).c_str());
  {
    HelpViewer viewer(0);
    EXPECT_TRUE(viewer.is_failed());
    viewer.help_run();  // returns at once, without reading a key
  }
  // The hint panel names the file, once.
  EXPECT_EQ("找不到帮助文件", screen_text(8, 146, 14, 9));
  EXPECT_EQ("SWHELP.DOC", screen_text(8, 164, 10, 9));
  std::vector<uint8_t> before = visible_screen();
  HelpViewer viewer(1);
  EXPECT_TRUE(viewer.is_failed());
  viewer.help_run();
  EXPECT_EQ(before, visible_screen());
}

TEST_F(HelpViewerTest, ShortFileShowsTheLinesThatExist) {
  // Lines count from 0: a to e are 0 to 4, which leaves f and g for the topic. These lines end in
  // a bare LF, which must work as well as CR LF.
  write_help("a\nb\nc\nd\ne\nf\ng\n");  // topic 1 starts at line 5
  HelpViewer viewer(1);
  ASSERT_FALSE(viewer.is_failed());
  EXPECT_EQ(2, viewer.line_count());
  EXPECT_EQ(padded("f"), row(0));
  EXPECT_EQ(padded("g"), row(1));
  EXPECT_EQ(std::string(40, ' '), row(2));
}

TEST_F(HelpViewerTest, LineLongerThanTheReadLimitCountsAsTwoLines) {
  // 100 characters on line 0: the first 89 are line 0, the rest line 1, so
  // topic 1 (from line 5) starts one line earlier in the file.
  std::string text(100, 'x');
  text += "\n";
  for (int n = 1; n < 10; ++n) text += "L00" + std::to_string(n) + "\n";
  write_help(text);
  HelpViewer viewer(1);
  ASSERT_FALSE(viewer.is_failed());
  EXPECT_EQ(padded("L004"), row(0));
}

TEST_F(HelpViewerTest, HelpFileIsClosedAfterEveryTopic) {
  // More viewers than DOS has file handles: each one still finds its text.
  for (int i = 0; i < 40; ++i) {
    HelpViewer viewer(static_cast<int16_t>(i % kHelpTopicCount));
    ASSERT_FALSE(viewer.is_failed()) << i;
  }
}

// The help file of the installation: every topic's lines fit the 40 cells of a
// row, the lines between topics are blank, and no topic runs into the next.
TEST(HelpFileTest, EveryTopicHasItsOwnLinesAndFitsTheWindow) {
  std::vector<uint8_t> bytes = read_file_bytes(source_path("data/help/SWHELP.DOC"));
  std::string gb;
  // In GB2312 a Chinese character is two bytes and fills two cells, so the byte length of a line
  // is its width on the screen. In UTF-8 the 40-cell check below would count too much.
  ASSERT_TRUE(utf8_to_gb2312(std::string(bytes.begin(), bytes.end()), &gb));
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < gb.size(); ++i) {
    // A line counts once its LF is found; text after the last LF would not be added.
    if (gb[i] == '\n') {
      lines.push_back(gb.substr(start, i - start));
      start = i + 1;
    }
  }
  // An empty line is blank too, but a tab or a CR is not.
  auto blank = [](const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; };
  int16_t next_free = 0;
  for (int16_t t = 0; t < kHelpTopicCount; ++t) {
    const HelpTopic* topic = help_topic(t);
    ASSERT_NE(nullptr, topic);
    // Equality is allowed: a topic may follow the one before without a gap.
    EXPECT_GE(topic->first_line, next_free) << "topic " << t << " overlaps the one before";
    // Must hold before the topic's lines are indexed below, hence ASSERT.
    ASSERT_LE(topic->first_line + topic->lines, static_cast<int>(lines.size())) << t;
    for (int16_t gap = next_free; gap < topic->first_line; ++gap) EXPECT_TRUE(blank(lines[gap])) << gap;
    // The first and last line must carry text, so that a table entry off by one at a blank line is
    // caught.
    EXPECT_FALSE(blank(lines[topic->first_line])) << t;
    EXPECT_FALSE(blank(lines[topic->first_line + topic->lines - 1])) << t;
    for (int16_t i = 0; i < topic->lines; ++i) EXPECT_LE(lines[topic->first_line + i].size(), 40u) << t << ":" << i;
    next_free = static_cast<int16_t>(topic->first_line + topic->lines);
  }
  // The last topic ends with the file: no line, not even a blank one, may follow it.
  EXPECT_EQ(static_cast<size_t>(next_free), lines.size());
}

}  // namespace
