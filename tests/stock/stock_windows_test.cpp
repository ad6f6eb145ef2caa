// The message windows of the stock movements and the zero-stock question: their
// texts where the user sees them, the keys they take, the screen given back.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/bios/cursor.h"
#include "platform/clock/clock.h"
#include "platform/speaker/speaker.h"
#include "platform/vga/vga.h"
#include "screen/desktop.h"
#include "screen/key_code.h"
#include "screen/key_source.h"
#include "stock/reorganise.h"
#include "stock/stock_messages.h"
#include "tests/support/fixture.h"
#include "tests/support/screen_text.h"

namespace {

// What the screen showed at the first key read of the dialogue: the texts at
// the probes, the red pixels of the message box and the cursor.
struct Probe {
  int x, y, cells;
  uint8_t colour;
};
// take_shot is a free function that cannot reach the fixture, so probes and findings pass through
// these globals. g_texts[i] belongs to g_probes[i].
std::vector<Probe> g_probes;
std::vector<std::string> g_texts;
int g_red = 0;
uint8_t g_row = 0, g_column = 0, g_shape = 0;
bool g_taken = false;

// Only the first call after watch() records; later calls return at once, so the shot keeps the
// window as it stood before an answer.
void take_shot(uint64_t, uint32_t) {
  if (g_taken) return;
  g_taken = true;
  g_texts.clear();
  for (const Probe& p : g_probes) g_texts.push_back(screen_text(p.x, p.y, p.cells, p.colour));
  g_red = count_pixels(154, 204, 292, 92, 4);
  g_row = bios_cursor_row();
  g_column = bios_cursor_column();
  g_shape = bios_cursor_shape();
}

class StockWindows : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    draw_desktop();
  }
  // Call this just before the dialogue: the screen as it is now is what expect_restored() compares
  // with. Clearing g_taken lets one test watch several dialogues in turn.
  void watch(std::vector<Probe> probes) {
    g_probes = std::move(probes);
    g_taken = false;
    vga_visible_indexes(before_.data());
    clock_set_wait_hook(take_shot);
  }
  // The screen under the window is back.
  void expect_restored() {
    // g_taken must be set, or the texts would come from no dialogue at all or from an earlier one.
    clock_set_wait_hook(nullptr);
    ASSERT_TRUE(g_taken);
    std::vector<uint8_t> after(640 * 480);
    vga_visible_indexes(after.data());
    EXPECT_TRUE(before_ == after);
  }
  // One byte per pixel, at full size from the start, since vga_visible_indexes() gets a bare
  // pointer and cannot enlarge the vector.
  std::vector<uint8_t> before_ = std::vector<uint8_t>(640 * 480);
};

struct MessageCase {
  int16_t number;
  const char* text;
};

// StockWindows already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StockMessageText : public StockWindows, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(StockMessageText, ShownInTheRedBoxAndClosedByAnyKey) {
  const MessageCase& c = GetParam();
  // The second key must stay unread. A key is two bytes of the script, so a position of 2 at the
  // end means one key was taken.
  script_keys({'x', '1'});
  // Window (150, 200), content 8 pixels in: the text at (30, 30), the second line at (80, 48).
  watch({{188, 238, 30, 15}, {238, 256, 14, 15}});
  EXPECT_EQ(0, show_stock_message(c.number));
  expect_restored();
  std::string text = c.text;
  // The probe reads 30 cells and gives blanks for the empty ones. In GB2312 a character is two
  // bytes and two cells, so a text of nine characters fills 18 and needs 12 blanks.
  text.resize(30, ' ');
  EXPECT_EQ(text, g_texts[0]);
  EXPECT_EQ("请按任一键返回", g_texts[1]);
  // The counted rectangle has 292 x 92 = 26864 pixels; the bound leaves room for the text drawn on
  // the red.
  EXPECT_GT(g_red, 10000);
  EXPECT_EQ(2u, key_script_position());  // the first key closed it
}

INSTANTIATE_TEST_SUITE_P(Messages, StockMessageText,
                         ::testing::Values(MessageCase{0, "库存的商品数量太大"}, MessageCase{1, "库存的商品数量太少"},
                                           MessageCase{2, "库存的商品数量不够"},
                                           MessageCase{3, "是一种新商品, 请输入其特性"}));

// The answer is 1 for yes and 0 for no; Esc counts as no.
struct QuestionCase {
  std::vector<uint16_t> keys;
  int16_t answer;
};

class ShortageQuestion : public StockWindows, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(ShortageQuestion, AsksWhetherToBookTheShortage) {
  script_keys(GetParam().keys);
  watch({{188, 238, 18, 15}, {208, 256, 23, 15}});
  EXPECT_EQ(GetParam().answer, show_stock_message(kStockAskShortage));
  expect_restored();
  EXPECT_EQ("库存中没有这种商品", g_texts[0]);
  EXPECT_EQ("是否添加到缺货库中[Y/N]", g_texts[1]);
}

INSTANTIATE_TEST_SUITE_P(Keys, ShortageQuestion,
                         ::testing::Values(QuestionCase{{'y'}, 1}, QuestionCase{{'Y'}, 1}, QuestionCase{{'n'}, 0},
                                           QuestionCase{{kKeyEsc}, 0},
                                           QuestionCase{{kKeyEnter, '5', 'Y'}, 1}));  // others ignored

// The pieces join without a gap: four cells from 192 end at 224, and the eight cells of the label
// end at 288, where the white text goes on. The label's place is read in yellow because a probe
// matches one colour only.
TEST_F(StockWindows, DuplicateNumberFillsTheGapWithTheLabel) {
  script_keys({kKeyEnter});
  // (34, 20) in white; the label in yellow fills the eight blanks at (66, 20).
  watch({{192, 228, 4, 15}, {288, 228, 8, 15}, {224, 228, 8, 14}, {238, 256, 15, 14}});
  show_duplicate_key("入库单号");
  expect_restored();
  EXPECT_EQ("这个", g_texts[0]);
  EXPECT_EQ("已经存在", g_texts[1]);
  EXPECT_EQ("入库单号", g_texts[2]);
  EXPECT_EQ("请另输入一个值!", g_texts[3]);
}

TEST_F(StockWindows, DeletionIsConfirmedByYesOnly) {
  struct Case {
    std::vector<uint16_t> keys;
    bool yes;
  };
  for (const Case& c : {Case{{'y'}, true}, Case{{'Y'}, true}, Case{{'N'}, false}, Case{{kKeyEsc}, false},
                        Case{{kKeyEnter, 'n'}, false}}) {
    // Each round needs its own script and its own watch(), as both the key position and the shot
    // belong to one dialogue.
    script_keys(c.keys);
    watch({{188, 248, 20, 15}});
    EXPECT_EQ(c.yes, confirm_deletion());
    expect_restored();
    EXPECT_EQ("是否决定删除[y/n] ? ", g_texts[0]);
  }
}

// Enter and Esc leave the question without yes or no. A key that is no answer, such as '7', beeps
// and the question waits on.
struct ZeroCase {
  std::vector<uint16_t> keys;
  YesNo answer;
  int beeps;
};

class ZeroStockQuestion : public StockWindows, public ::testing::WithParamInterface<ZeroCase> {};

TEST_P(ZeroStockQuestion, TextsCursorAndAnswer) {
  const ZeroCase& c = GetParam();
  script_keys(c.keys);
  // Window (160, 140): the number at (64, 18), the question at (0, 54).
  watch({{232, 166, 6, 9},
         {168, 202, 38, 12},
         {168, 166, 6, 12},
         {360, 166, 6, 12},
         {424, 166, 6, 9},
         {168, 184, 6, 12},
         {232, 184, 12, 9},
         {376, 184, 6, 12},
         {440, 184, 4, 9}});
  // The counter is not set back by the dialogue, so the test takes the difference. One beep adds 8
  // tones.
  uint64_t tones = speaker_tone_count();
  EXPECT_EQ(c.answer, ask_zero_stock("JD0007", "豆浆机", "1.2升 全自动", "杭州"));
  expect_restored();
  EXPECT_EQ(static_cast<uint64_t>(8 * c.beeps), speaker_tone_count() - tones);
  const char* expected[] = {"JD0007",       "的商品库存量已为 0，删除它吗 [Y/N]? Y ",
                            "编号为",       "品名为",
                            "豆浆机",       "规格为",
                            "1.2升 全自动", "产地为",
                            "杭州"};
  // The expected texts stand in the order of the probes above; a text moved in one list must move
  // in the other.
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(expected[i], g_texts[i]) << i;
  // The cursor stands on the default letter while the question waits, and is hidden again.
  EXPECT_EQ(11, g_row);
  // The text up to the Y is 37 bytes in GB2312, which gives column 57. It starts at pixel 168,
  // cell 21, so its last letter is in cell 21 + 36 = 57.
  EXPECT_EQ(20 + std::strlen("的商品库存量已为 0，删除它吗 [Y/N]? Y"), g_column);
  EXPECT_EQ(0x10, g_shape);
  // g_shape is from the shot during the question; this reads the cursor after the dialogue has
  // ended.
  EXPECT_EQ(0, bios_cursor_shape());
}

INSTANTIATE_TEST_SUITE_P(Keys, ZeroStockQuestion,
                         ::testing::Values(ZeroCase{{'y'}, YesNo::kYes, 0}, ZeroCase{{'N'}, YesNo::kNo, 0},
                                           ZeroCase{{kKeyEnter}, YesNo::kNeither, 0},
                                           ZeroCase{{kKeyEsc}, YesNo::kNeither, 0},
                                           ZeroCase{{'7', 'n'}, YesNo::kNo, 1}));

}  // namespace
