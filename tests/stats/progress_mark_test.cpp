// The turning arrow of the statistics' wait window.
#include <gtest/gtest.h>

#include <string>

#include "stats/progress_mark.h"
#include "tests/support/fixture.h"
#include "tests/support/screen_text.h"

namespace {

using ProgressMark = ScreenTest;

TEST_F(ProgressMark, TurnsAQuarterAtEachCallAndGoesOnFromTheLastTurn) {
  ScopedWindow wait(256, 72, 256, 72, 7, 0x81);
  ASSERT_EQ(0, wait.open());
  auto mark = [&] {
    draw_progress_mark(wait.get());
    return screen_text(256 + 8 + 64, 72 + 8 + 36, 2, 12);
  };
  std::string first = mark();
  std::string turn[4] = {first, mark(), mark(), mark()};
  const std::string arrows[4] = {"\xA6\xB9", "\xA6\xBC", "\xA6\xBA", "\xA6\xBB"};  // up, right, down, left
  int start = 0;
  while (start < 4 && arrows[start] != first) ++start;
  ASSERT_LT(start, 4) << "not an arrow";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(arrows[(start + i) % 4], turn[i]) << i;
  EXPECT_EQ(first, mark());
  draw_progress_mark(nullptr);  // without a window nothing is drawn and nothing turns
  EXPECT_EQ(turn[1], mark());
}

}  // namespace
