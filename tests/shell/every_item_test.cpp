// Every action of the menu tree run with Esc as the only key, each in a child
// process on the installation's data as they were before the first item (so
// that one item's changes, such as a reorganisation deleting the goods without
// stock, do not leave the next with nothing to do), and so that one that hangs
// cannot stop the others: none may hang or crash, none may return without
// having drawn something of its own, and an item that waits for a key must have
// drawn first.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "accessories/accessory.h"
#include "platform/clock/clock.h"
#include "platform/dos/encoding.h"
#include "platform/vga/vga.h"
#include "screen/desktop.h"
#include "shell/menu_tree.h"
#include "tests/support/installation.h"

namespace {

constexpr int kScreenBytes = 640 * 480;
std::vector<uint8_t> g_before, g_now;
int g_waits = 0;
bool g_drew = false;

void first_wait(uint64_t, uint32_t) {
  if (g_waits++ > 0) return;
  vga_visible_indexes(g_now.data());
  g_drew = g_now != g_before;
}

// What one item did: drew and waited, waited without drawing, returned at once
// without a wait, left the menus, or never came back.
enum Outcome : char { kDrew = 'D', kSilentWait = 'W', kIdle = 'I', kLeft = 'L', kHung = 'H' };

class EveryItem : public InstalledTest {
 protected:
  // Runs action in a child; its outcome.
  Outcome run_item(MenuAction action, const std::string& pristine) {
    int fds[2];
    if (pipe(fds) != 0) return kHung;
    pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      namespace fs = std::filesystem;
      std::error_code ec;
      fs::remove_all(install() + "/DATA", ec);
      fs::copy(pristine, install() + "/DATA", fs::copy_options::recursive, ec);
      if (ec) _exit(1);
      keys(std::vector<uint16_t>(64, kKeyEsc));
      g_before.resize(kScreenBytes);
      g_now.resize(kScreenBytes);
      vga_visible_indexes(g_before.data());
      clock_set_wait_hook(first_wait);
      const int16_t result = action();
      char outcome = result != 0 ? kLeft : g_waits == 0 ? kIdle : g_drew ? kDrew : kSilentWait;
      (void)!write(fds[1], &outcome, 1);
      _exit(0);
    }
    close(fds[1]);
    char outcome = kHung;
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 60000) == 1 && read(fds[0], &outcome, 1) != 1) outcome = kHung;
    close(fds[0]);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return static_cast<Outcome>(outcome);
  }
};

TEST_F(EveryItem, NoItemHangsAndEveryItemThatWaitsHasDrawnFirst) {
  register_accessory_programs();
  static MenuTree tree;
  build_menu_tree(&tree);
  draw_desktop();
  const std::string pristine = install() + "/../DATA.pristine";
  std::error_code ec;
  std::filesystem::copy(install() + "/DATA", pristine, std::filesystem::copy_options::recursive, ec);
  ASSERT_FALSE(ec) << ec.message();
  std::string idle;
  int actions = 0;
  for (int m = 0; m < kMenuCount; ++m) {
    for (int i = 0; i < tree.menus[m].count; ++i) {
      const MenuItem* item = tree.menus[m].items[i];
      if (!item->action) continue;
      ++actions;
      const Outcome outcome = run_item(item->action, pristine);
      SCOPED_TRACE(std::string("menu ") + std::to_string(m) + " item " + item->label);
      EXPECT_NE(kHung, outcome);
      EXPECT_NE(kSilentWait, outcome);
      EXPECT_NE(kIdle, outcome) << "does nothing";
      if (outcome == kIdle) {
        std::string label;
        (void)gb2312_to_utf8(item->label, &label);
        label.erase(label.find_last_not_of(' ') + 1);
        idle += (idle.empty() ? "" : ", ") + label;
      }
    }
  }
  EXPECT_EQ(kMenuItemCount - 8, actions);  // the bar's seven items and one settings item open menus
  RecordProperty("idle_items", idle);
  std::printf("items that return without drawing: %s\n", idle.empty() ? "none" : idle.c_str());
}

}  // namespace
