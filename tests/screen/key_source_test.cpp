/*
 * Checks how key codes come out of the key script: the decoding of its bytes, the pause each key
 * costs, the captions embedded between keys, and the F1 and F2 keys that read_key and
 * read_key_help may handle themselves. A test loads a script, reads keys in order and compares
 * them, with time taken from the program's clock. Captions are gone by the time the key is
 * returned, so a wait hook copies the screen into g_shots while they are showing.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/clock/clock.h"
#include "platform/vga/vga.h"
#include "screen/key_source.h"
#include "screen/window.h"
#include "tests/support/fixture.h"
#include "tests/support/screen_text.h"

namespace {

using KeySourceTest = ScreenTest;

// A key is two bytes, low byte first. Once the bytes run out, further reads give 0.
struct DecodeCase {
  const char* name;
  std::vector<uint8_t> bytes;
  std::vector<uint16_t> keys;
};

class DecodeTest : public ScreenTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(DecodeTest, DecodesKeys) {
  script_bytes(GetParam().bytes);
  for (uint16_t want : GetParam().keys) EXPECT_EQ(want, next_script_key());
}

// A 0x0A in the high position is passed over and the next byte taken instead. So 31 0A 00 gives
// 0x0031, and a high byte that really is 0x0A must be written twice: 41 0A 0A gives 0x0A41.
INSTANTIATE_TEST_SUITE_P(Scripts, DecodeTest,
                         ::testing::Values(DecodeCase{"Plain", {0x31, 0x00, 0xCD, 0x00}, {'1', 205}},
                                           DecodeCase{"LineFeedSkipped", {0x31, 0x0A, 0x00, 0x32, 0x00}, {'1', '2'}},
                                           DecodeCase{"DoubleByte", {0xC8, 0xEB}, {0xEBC8}},
                                           DecodeCase{"HighLineFeedEscaped", {0x41, 0x0A, 0x0A}, {0x0A41}},
                                           DecodeCase{"ShortScriptGivesZeros", {0x31}, {0x0031, 0, 0}},
                                           DecodeCase{"EmptyScript", {}, {0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeySourceTest, EachKeyCostsFourHundredMilliseconds) {
  script_keys({'1', '2', '3'});
  uint64_t start = clock_now_ms();
  next_script_key();
  next_script_key();
  next_script_key();
  EXPECT_EQ(1200u, clock_now_ms() - start);
}

struct Shot {
  uint64_t at;
  std::string line0, line1, line2;
  bool box;
};
std::vector<Shot> g_shots;

// Runs at the clock's waits. The filter on the length keeps the ordinary key pauses out of
// g_shots, so one caption leaves one shot.
void snap(uint64_t now, uint32_t wait) {
  if (wait != kCaptionMs) return;
  g_shots.push_back(Shot{now, screen_text(32, 224, 30, 10), screen_text(32, 242, 30, 10), screen_text(32, 260, 30, 10),
                         vga_pixel(9, 217) != 0 || vga_pixel(10, 217) != 0});
}

// The caption's text has one byte per character, without the zero high bytes of keys. The whole
// caption is consumed by a single read, which returns its end mark 0x9F.
TEST_F(KeySourceTest, CaptionShowsForFiveSecondsThenDeliversItsKey) {
  std::vector<uint8_t> bytes = {0x9E, 0x00};
  for (char c : std::string("0123456789")) bytes.push_back(static_cast<uint8_t>(c));
  bytes.insert(bytes.end(), {0x9F, 0x00, 0x31, 0x00});
  script_bytes(bytes);
  g_shots.clear();
  clock_set_wait_hook(snap);
  uint64_t start = clock_now_ms();
  EXPECT_EQ(0x009F, next_script_key());
  // Measured before the next read, which would add a pause of its own.
  EXPECT_EQ(kKeyPauseMs + kCaptionMs, clock_now_ms() - start);
  EXPECT_EQ('1', next_script_key());
  // The hook is global and would go on recording in later tests.
  clock_set_wait_hook(nullptr);
  ASSERT_EQ(1u, g_shots.size());
  EXPECT_EQ("0123456789" + std::string(20, ' '), g_shots[0].line0);
  EXPECT_TRUE(g_shots[0].box);
  // The box is gone again.
  EXPECT_EQ(0, count_pixels(8, 216, 280, 160, 3));
}

// With 45 bytes the second line holds 15 and is padded with 15 blanks; with 60 it is exactly full
// and nothing may spill into the third.
TEST_F(KeySourceTest, CaptionLinesAreThirtyBytes) {
  for (int length : {45, 60}) {
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>('A' + i % 26);
    // The caption's bytes: start mark, text, end mark.
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() + 4);
    bytes.push_back(0x9E);
    bytes.push_back(0x00);
    for (char c : text) bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(0x9F);
    bytes.push_back(0x00);
    script_bytes(bytes);
    // Shots of the previous length would otherwise still be counted.
    g_shots.clear();
    clock_set_wait_hook(snap);
    next_script_key();
    clock_set_wait_hook(nullptr);
    ASSERT_EQ(1u, g_shots.size());
    EXPECT_EQ(text.substr(0, 30), g_shots[0].line0);
    std::string second = text.substr(30, 30);
    second.resize(30, ' ');
    EXPECT_EQ(second, g_shots[0].line1);
    if (length == 60) {
      EXPECT_EQ(std::string(30, ' '), g_shots[0].line2);  // the third line is blank
    }
  }
}

int g_calculator_runs = 0;
int g_help_topic = -1;

// F2 is consumed by running the calculator, and the read goes on to the next key. F1 is consumed
// only when the caller passes a topic above 0, and the runner gets that number less one.
TEST_F(KeySourceTest, F2RunsTheCalculatorAndF1OpensHelpOnlyWithATopic) {
  g_calculator_runs = 0;
  g_help_topic = -1;
  set_calculator_runner([] { ++g_calculator_runs; });
  set_help_runner([](int16_t topic) { g_help_topic = topic; });
  script_keys({kKeyF2, 'a', kKeyF1, kKeyF1, kKeyF2, kKeyF1, 'b'});
  EXPECT_EQ('a', read_key());
  EXPECT_EQ(1, g_calculator_runs);
  EXPECT_EQ(kKeyF1, read_key());        // no topic: F1 reaches the caller
  EXPECT_EQ(kKeyF1, read_key_help(0));  // topic 0 too
  EXPECT_EQ('b', read_key_help(15));    // F2 then F1 with topic 15: help topic 14
  EXPECT_EQ(2, g_calculator_runs);
  EXPECT_EQ(14, g_help_topic);
}

TEST_F(KeySourceTest, MissingScriptFileGivesZeroKeys) {
  load_key_script();  // no STOREDOC.TUR in the test directory
  EXPECT_EQ(0, next_script_key());
  EXPECT_EQ(0, next_script_key());
}

// 1023 pairs fill bytes 0 to 2045, which puts 'y' at 2046 and its zero at 2047. The cut shows in
// the last read: it gives 0 where 'z' would follow.
TEST_F(KeySourceTest, OnlyTheFirst2047BytesAreRead) {
  std::vector<uint8_t> bytes(2046, 0);
  for (size_t i = 0; i < bytes.size(); i += 2) bytes[i] = 'x';
  bytes.insert(bytes.end(), {'y', 0x00, 'z', 0x00});
  ASSERT_TRUE(write_file(dir_.file("STOREDOC.TUR"), bytes));
  load_key_script();
  for (int i = 0; i < 1023; ++i) ASSERT_EQ('x', next_script_key());
  EXPECT_EQ('y', next_script_key());  // byte 2046 is in, its partner 2047 is not
  EXPECT_EQ(0, next_script_key());
}

}  // namespace
