#include <gtest/gtest.h>

#include <utility>

#include "platform/clock/clock.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_codes.h"
#include "screen/key_source.h"
#include "tables/first_failure.h"
#include "tables/open_table.h"
#include "tests/support/fixture.h"

namespace {

int g_boxes = 0;
void count_boxes(uint64_t, uint32_t wait) {
  if (wait == kKeyPauseMs) ++g_boxes;
}

class OpenTableTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_EQ(0, engine_init());
    const char* names[] = {"CODE", "NAME"};
    const char* types[] = {"A4", "A10"};
    ASSERT_EQ(0, table_create("CODES", 2, names, types));
  }
  void TearDown() override {
    clock_set_wait_hook(nullptr);
    engine_exit();
    ScreenTest::TearDown();
  }
  // The engine refuses to create a table over one that is still open (a closed one is replaced).
  static bool still_open(const char* name) {
    const char* names[] = {"X"};
    const char* types[] = {"A1"};
    return table_create(name, 1, names, types) == kEngineTableOpen;
  }
};

TEST_F(OpenTableTest, BufferWorksAndEverythingIsClosedWhenTheHolderGoes) {
  {
    OpenTable codes;
    ASSERT_EQ(0, codes.open("CODES"));
    EXPECT_TRUE(codes.is_open());
    ASSERT_EQ(0, put_alpha(codes.record(), 1, "L1"));
    ASSERT_EQ(0, record_append(codes.table(), codes.record()));
    EXPECT_TRUE(still_open("CODES"));
  }
  EXPECT_FALSE(still_open("CODES"));
}

TEST_F(OpenTableTest, FailedOpenHoldsNothingAndCloseIsOnce) {
  OpenTable missing;
  EXPECT_EQ(kEngineTableNotFound, missing.open("NOWHERE"));
  EXPECT_FALSE(missing.is_open());
  EXPECT_EQ(0, missing.close());

  OpenTable codes;
  ASSERT_EQ(0, codes.open("CODES"));
  EXPECT_EQ(0, codes.close());
  EXPECT_FALSE(codes.is_open());
  EXPECT_EQ(0, codes.close());  // nothing left to close: no engine call on stale handles
  EXPECT_FALSE(still_open("CODES"));
}

TEST_F(OpenTableTest, MovedHolderTakesTheTableAlong) {
  OpenTable first;
  ASSERT_EQ(0, first.open("CODES"));
  OpenTable second(std::move(first));
  EXPECT_FALSE(first.is_open());
  EXPECT_TRUE(second.is_open());
  EXPECT_EQ(0, first.close());
  EXPECT_TRUE(still_open("CODES"));
  ASSERT_EQ(0, second.close());
  EXPECT_FALSE(still_open("CODES"));
}

TEST_F(OpenTableTest, FirstFailureIsShownOnceAndKept) {
  script_keys({'x', 'y'});
  g_boxes = 0;
  clock_set_wait_hook(count_boxes);
  FirstFailure failure;
  EXPECT_TRUE(failure.ok(0));
  EXPECT_FALSE(failure.ok(kEngineTableNotFound));
  EXPECT_FALSE(failure.ok(kEngineBadDate));  // later failures are not shown
  EXPECT_FALSE(failure.ok(0));               // nor does a later success count
  EXPECT_TRUE(failure.failed());
  EXPECT_EQ(kEngineTableNotFound, failure.code());
  EXPECT_EQ(1, g_boxes);
}

}  // namespace
