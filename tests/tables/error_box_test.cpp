#include <gtest/gtest.h>

#include <string>

#include "platform/clock/clock.h"
#include "platform/engine/engine.h"
#include "platform/engine/server_route.h"
#include "platform/speaker/speaker.h"
#include "platform/vga/vga.h"
#include "screen/key_source.h"
#include "tables/error_code.h"
#include "tests/support/fixture.h"
#include "tests/support/screen_text.h"

namespace {

using ErrorBoxTest = ScreenTest;

std::string g_line1, g_line2;
int g_waits = 0;

void capture(uint64_t, uint32_t wait) {
  if (wait != kKeyPauseMs) return;
  ++g_waits;
  g_line1 = screen_text(184, 350, 32, 12);
  g_line2 = screen_text(184, 368, 17, 12);
}

TEST_F(ErrorBoxTest, ZeroDrawsNothingAndReadsNoKey) {
  script_keys({'a'});
  g_waits = 0;
  uint64_t tones = speaker_tone_count();
  clock_set_wait_hook(capture);
  EXPECT_EQ(0, show_error(0));
  clock_set_wait_hook(nullptr);
  EXPECT_EQ(0, g_waits);
  EXPECT_EQ(tones, speaker_tone_count());
  EXPECT_EQ(0, count_pixels(0, 0, 640, 480, 7));
}

TEST_F(ErrorBoxTest, CodeWithMessageShowsBoxBeepsAndWaitsForOneKey) {
  script_keys({kKeyF1, 'b'});
  g_waits = 0;
  uint64_t tones = speaker_tone_count();
  clock_set_wait_hook(capture);
  EXPECT_EQ(101, show_error(101));
  clock_set_wait_hook(nullptr);
  EXPECT_EQ(1, g_waits);  // F1 is an ordinary key here
  EXPECT_EQ(8u, speaker_tone_count() - tones);
  EXPECT_EQ("错误 101 :  到达数据表尾" + std::string(8, ' '), g_line1);
  EXPECT_EQ("请按任一键继续...", g_line2);
  EXPECT_EQ(0, count_pixels(0, 0, 640, 480, 7));  // the screen under the box came back
}

TEST_F(ErrorBoxTest, CodeWithoutMessageShowsOnlyTheNumber) {
  script_keys({'x'});
  clock_set_wait_hook(capture);
  EXPECT_EQ(4, show_error(4));
  clock_set_wait_hook(nullptr);
  EXPECT_EQ("错误 4   :" + std::string(22, ' '), g_line1);
  EXPECT_STREQ("", error_message(4));
  EXPECT_STREQ("数据库中无此商品", error_message(162));
}

}  // namespace

// A server that cannot be reached: the engine's 126 comes with our own words
// and the server's host, port and database, never its user or password.
TEST_F(ErrorBoxTest, LostServerSaysSoAndNamesTheServerWithoutItsPassword) {
  ASSERT_EQ(0, engine_init());
  engine_set_server("postgresql://clerk:secret@127.0.0.1:1/stock", dir_.path().c_str());
  TableHandle table = 0;
  const short opened = table_open((dir_.path() + "/DATA/STORE").c_str(), &table, 0, 0);
  script_keys({'x'});
  clock_set_wait_hook([](uint64_t, uint32_t wait) {
    if (wait == kKeyPauseMs) g_line1 = screen_text(184, 350, 52, 12);
  });
  EXPECT_EQ(kEngineHardwareError, show_error(opened));
  clock_set_wait_hook(nullptr);
  engine_set_server("", "");
  engine_exit();
  EXPECT_EQ("错误 126 :  与服务器的连接中断：127.0.0.1:1/stock", g_line1.substr(0, g_line1.find_last_not_of(' ') + 1));
}
