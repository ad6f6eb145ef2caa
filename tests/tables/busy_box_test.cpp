// Two programs on one installation: while one holds a table's write lock, the
// other's change fails with the busy code, shown in the error box, and nothing
// is corrupted.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/clock/clock.h"
#include "platform/engine/engine.h"
#include "screen/key_source.h"
#include "tables/error_code.h"
#include "tests/support/fixture.h"
#include "tests/support/screen_text.h"

namespace {

using BusyBoxTest = ScreenTest;

std::string g_box;
void capture(uint64_t, uint32_t wait) {
  if (wait == kKeyPauseMs) g_box = screen_text(184, 350, 20, 12);
}

short append_one(TableHandle t, RecordHandle r, const char* key) {
  put_alpha(r, 1, key);
  return record_append(t, r);
}

TEST_F(BusyBoxTest, SecondProgramShowsTheBusyCodeInItsErrorBox) {
  ASSERT_EQ(0, engine_init());
  const char* names[] = {"NOTENO"};
  const char* types[] = {"A10"};
  ASSERT_EQ(0, table_create_keyed("NOTES", 1, names, types, 1));
  int ready[2], done[2];
  ASSERT_EQ(0, pipe(ready));
  ASSERT_EQ(0, pipe(done));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    close(done[1]);
    alarm(120);  // a guard against a hang only: generous for a loaded machine
    engine_exit();
    engine_init();
    TableHandle t;
    RecordHandle r;
    char c;
    if (table_open("NOTES", &t, 0, 0) || recbuf_open(t, &r) || engine_begin_bulk(t)) _exit(2);
    if (append_one(t, r, "FIRST")) _exit(3);
    if (write(ready[1], "x", 1) != 1 || read(done[0], &c, 1) != 1) _exit(4);
    _exit(engine_end_bulk(t) == 0 ? 0 : 5);
  }
  close(ready[1]);
  close(done[0]);
  char c;
  ASSERT_EQ(1, read(ready[0], &c, 1));
  engine_set_busy_timeout(100);
  TableHandle t;
  RecordHandle r;
  ASSERT_EQ(0, table_open("NOTES", &t, 0, 0));
  ASSERT_EQ(0, recbuf_open(t, &r));
  script_keys({'x'});
  clock_set_wait_hook(capture);
  EXPECT_EQ(118, show_error(append_one(t, r, "SECOND")));
  clock_set_wait_hook(nullptr);
  EXPECT_EQ("错误 118 :  数据表忙", g_box);
  ASSERT_EQ(1, write(done[1], "x", 1));
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(0, append_one(t, r, "SECOND"));  // once the first program is done
  RecordNumber n = 0;
  EXPECT_EQ(0, table_record_count(t, &n));
  EXPECT_EQ(2, n);
  table_close(t);
  engine_exit();
}

}  // namespace
