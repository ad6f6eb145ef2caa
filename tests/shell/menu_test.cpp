#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "screen/key_source.h"
#include "screen/prompts.h"
#include "shell/menu_runner.h"
#include "shell/menu_tree.h"
#include "tests/support/fixture.h"
#include "tests/support/screen_text.h"

namespace {

// What the screen and the menus look like just before each key is read.
struct Snapshot {
  bool open[kMenuCount];
  uint16_t current[kMenuCount];
  std::string hint;
};

MenuTree g_tree;
std::vector<Snapshot> g_snaps;

void snapshot(uint64_t, uint32_t wait) {
  if (wait != kKeyPauseMs) return;
  Snapshot s{};
  for (int m = 0; m < kMenuCount; ++m) {
    s.open[m] = g_tree.windows[m].open != 0;
    s.current[m] = g_tree.menus[m].current;
  }
  s.hint = screen_text(160, 426, 40, 1);
  g_snaps.push_back(s);
}

class MenuTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    build_menu_tree(&g_tree);
    g_snaps.clear();
  }
  // Runs the menus on these keys; snaps[i] is the state before key i.
  void run(const std::vector<uint16_t>& keys) {
    script_keys(keys);
    clock_set_wait_hook(snapshot);
    MenuRunner runner = make_menu_runner(g_tree.root);
    runner_run(&runner);
    clock_set_wait_hook(nullptr);
    snapshot(0, kKeyPauseMs);  // the state after the run
  }
  static std::string hint_of(int menu, int item) {
    std::string h = g_tree.menus[menu].items[item]->hint;
    h.resize(40, ' ');
    return h;
  }
};

TEST_F(MenuTest, TreeHasFiftyThreeItemsAndItsHotKeys) {
  int items = 0;
  for (int m = 0; m < kMenuCount; ++m) items += g_tree.menus[m].count;
  EXPECT_EQ(kMenuItemCount, items);
  EXPECT_EQ(-1, menu_find_hot_key(&g_tree.menus[kSettingsMenu], '2'));
  EXPECT_EQ(1, menu_find_hot_key(&g_tree.menus[kSettingsMenu], '3'));
  EXPECT_EQ(&g_tree.menus[kReorganiseMenu], g_tree.menus[kSettingsMenu].items[1]->submenu);
  EXPECT_EQ(488, g_tree.windows[kAccessoryMenu].x);
  EXPECT_EQ(18 * 8 + 16, g_tree.windows[kLossMenu].height);
}

TEST_F(MenuTest, HighlightWrapsAroundBothWays) {
  run({kKeyLeft, kKeyEnter, kKeyUp, kKeyDown, kKeyDown, kKeyEsc, kKeyEsc});
  EXPECT_EQ(6, g_snaps[1].current[kBarMenu]);  // Left on the first bar item: the last one
  EXPECT_TRUE(g_snaps[2].open[kAccessoryMenu]);
  EXPECT_EQ(3, g_snaps[3].current[kAccessoryMenu]);  // Up on the first: the last
  EXPECT_EQ(0, g_snaps[4].current[kAccessoryMenu]);  // Down on the last: the first
  EXPECT_FALSE(g_snaps[6].open[kAccessoryMenu]);
}

TEST_F(MenuTest, SettingsHotKeysAndEscInTheNestedMenu) {
  run({'3', '2', '3', kKeyDown, kKeyLeft, kKeyRight, kKeyEsc, kKeyEsc, kKeyEsc});
  EXPECT_TRUE(g_snaps[1].open[kSettingsMenu]);
  EXPECT_EQ(0, g_snaps[2].current[kSettingsMenu]);  // '2' selects nothing
  EXPECT_FALSE(g_snaps[2].open[kReorganiseMenu]);
  EXPECT_TRUE(g_snaps[3].open[kReorganiseMenu]);  // '3' opens the reorganisation menu
  EXPECT_EQ(1, g_snaps[4].current[kReorganiseMenu]);
  // Left and Right do nothing there.
  EXPECT_TRUE(g_snaps[6].open[kReorganiseMenu]);
  EXPECT_EQ(1, g_snaps[6].current[kReorganiseMenu]);
  EXPECT_TRUE(g_snaps[6].open[kSettingsMenu]);
  // Esc closes only the nested menu and shows the settings item's hint again.
  EXPECT_FALSE(g_snaps[7].open[kReorganiseMenu]);
  EXPECT_TRUE(g_snaps[7].open[kSettingsMenu]);
  EXPECT_EQ(hint_of(kSettingsMenu, 1), g_snaps[7].hint);
  EXPECT_FALSE(g_snaps[8].open[kSettingsMenu]);
}

TEST_F(MenuTest, LeftAndRightInAPullDownOpenTheNeighbour) {
  run({kKeyEnter, kKeyRight, kKeyRight, kKeyLeft, kKeyEsc, kKeyEsc});
  EXPECT_TRUE(g_snaps[2].open[kStockOutMenu]);
  EXPECT_FALSE(g_snaps[2].open[kStockInMenu]);
  EXPECT_TRUE(g_snaps[3].open[kSettingsMenu]);
  EXPECT_FALSE(g_snaps[3].open[kStockOutMenu]);
  EXPECT_TRUE(g_snaps[4].open[kStockOutMenu]);
  EXPECT_EQ(1, g_snaps[4].current[kBarMenu]);
}

TEST_F(MenuTest, KeyWithLowByteZeroActsAsLeftInTheBar) {
  run({kKeyRight, 0x3100, kKeyEsc, kKeyEsc});
  EXPECT_EQ(0, g_snaps[2].current[kBarMenu]);
  EXPECT_TRUE(g_snaps[2].open[kStockInMenu]);
}

TEST_F(MenuTest, ActionBringsTheUserBackToTheBarWithPullDownsClosed) {
  // The loss query finds no tables here: its error box takes the Enter.
  run({'6', '4', kKeyEnter, kKeyEsc});
  EXPECT_TRUE(g_snaps[1].open[kLossMenu]);
  EXPECT_FALSE(g_snaps[3].open[kLossMenu]);
  EXPECT_EQ(5, g_snaps[3].current[kBarMenu]);
  EXPECT_EQ(3, g_snaps[3].current[kLossMenu]);
  // The status panel was cleared after the action; its marks stay.
  EXPECT_EQ("★", screen_text(8, 80, 2, 12));
  EXPECT_EQ(std::string(14, ' '), screen_text(24, 80, 14, 9));
}

TEST_F(MenuTest, LeaveItemEndsTheRun) {
  run({'7', kKeyUp, kKeyEnter, 'x', 'x'});
  EXPECT_EQ(4u, g_snaps.size());  // three keys read, then the run ended
  EXPECT_FALSE(g_tree.windows[kAccessoryMenu].open);
  EXPECT_EQ(std::string(14, ' '), screen_text(24, 80, 14, 9));  // the status panel was cleared first
  EXPECT_EQ(std::string(12, ' '), screen_text(40, 96, 12, 9));
}

TEST_F(MenuTest, MenuTourOpensEveryMenuAndLeavesByTheLeaveItem) {
  std::string tour = dir_.file("menus.tur");
  ASSERT_EQ(0, run_command(bin_path("storedoc-keyscript") + " compile " + source_path("data/tours/menus.txt") + " " +
                           tour + " 2>/dev/null"));
  std::vector<uint8_t> bytes = read_file_bytes(tour);
  ASSERT_LE(bytes.size(), kKeyScriptSize);
  // A tour that failed to leave would meet these and end at the bar instead of running on.
  std::vector<uint8_t> with_escapes = bytes;
  for (int i = 0; i < 20; ++i) with_escapes.insert(with_escapes.end(), {kKeyEsc, 0});
  script_bytes(with_escapes);
  clock_set_wait_hook(snapshot);
  MenuRunner runner = make_menu_runner(g_tree.root);
  runner_run(&runner);
  clock_set_wait_hook(nullptr);
  for (int m = 0; m < kMenuCount; ++m) {
    bool opened = false;
    for (const Snapshot& s : g_snaps) opened = opened || s.open[m];
    EXPECT_TRUE(opened) << "menu " << m;
  }
  // The run ended with the accessories open on the leave item, where Esc would only have closed
  // the pull-down, and just as the script ran out.
  ASSERT_FALSE(g_snaps.empty());
  EXPECT_TRUE(g_snaps.back().open[kAccessoryMenu]);
  EXPECT_EQ(3, g_tree.menus[kAccessoryMenu].current);
  EXPECT_EQ(bytes.size(), key_script_position());
}

int16_t g_calls = 0;
int16_t count_call() { return ++g_calls, 0; }

TEST(MenuUnitTest, SharedHotKeySelectsTheFirstAndDisabledItemsDoNothing) {
  MenuItem a = make_menu_item("1.A", 'a', 0, 0, "", nullptr, count_call, 0);
  MenuItem b = make_menu_item("2.B", 'a', 0, 18, "", nullptr, count_call, 0);
  MenuItem c = make_menu_item("3.C", static_cast<char>(0xB0), 0, 36, "", nullptr, count_call, 1);
  MenuItem* items[] = {&a, &b, &c};
  Window w = window_make(0, 0, 100, 70, 7, 0x83);
  Menu m = make_menu(items, 3, &w, kMenuPullDown);
  EXPECT_EQ(0, menu_find_hot_key(&m, 'a'));
  EXPECT_EQ(2, menu_find_hot_key(&m, 0xFFB0));  // a hot key is sign-extended
  EXPECT_EQ(-1, menu_find_hot_key(&m, 0x00B0));
  g_calls = 0;
  EXPECT_EQ(Activation::kNothing, item_activate(&c));
  EXPECT_EQ(Activation::kActionDone, item_activate(&a));
  EXPECT_EQ(1, g_calls);
  EXPECT_EQ(1, menu_is_activation_key(&m, 0x410D));  // the low byte counts
  EXPECT_EQ(0, menu_is_activation_key(&m, 0x0000));
}

TEST(MenuUnitTest, StackRefusesASeventeenthMenu) {
  MenuItem a = make_menu_item("1.A", 'a', 0, 0, "", nullptr, count_call, 0);
  MenuItem* items[] = {&a};
  Window w = window_make(0, 0, 100, 34, 7, 0x08);
  Menu m = make_menu(items, 1, &w, kMenuBar);
  MenuRunner r = make_menu_runner(&m);
  r.current = &m;
  for (int i = 0; i < kMenuStackSize; ++i) EXPECT_EQ(0, runner_push(&r));
  EXPECT_EQ(1, runner_push(&r));
  EXPECT_EQ(15, r.depth);
  EXPECT_EQ(1, runner_pop(&r));  // the root is never popped
}

}  // namespace
