// A unit killed between the commits of its tables, then its installation
// moved or copied: the journals name the tables relative to where they lie,
// so each installation settles its own tables and no other.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/engine/file/file_table.h"
#include "platform/engine/table_transfer.h"
#include "tests/engine/engine_fixture.h"

namespace {

namespace fs = std::filesystem;

class UnitMovedTest : public EngineBase {
 protected:
  void SetUp() override {
    start(Backend::kFile);
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* folder : {"old/DATA", "old/SYSTEM"}) fs::create_directories(dir_ + "/" + folder);
    make_table("old/DATA/NOTES", true);
    make_table("old/SYSTEM/LOG", false);
  }

  // A note and its log line in one unit, in the installation at root.
  static short move(const std::string& root, const char* note) {
    const std::string notes = root + "/DATA/NOTES", log = root + "/SYSTEM/LOG";
    const char* list[2] = {notes.c_str(), log.c_str()};
    short rc = engine_begin_unit(list, 2);
    if (rc) return rc;
    for (const std::string& table : {notes, log}) {
      TableHandle t;
      RecordHandle r;
      if (!rc) rc = table_open(table.c_str(), &t, 0, 0);
      if (!rc) rc = recbuf_open(t, &r);
      if (!rc) rc = append_code(t, r, note);
      if (!rc) rc = table_close(t);
    }
    if (rc) {
      engine_abandon_unit();
      return rc;
    }
    return engine_commit_unit();
  }

  static size_t count_of(const std::string& table) {
    TableHandle t;
    RecordNumber n = -1;
    if (table_open(table.c_str(), &t, 0, 0) != 0) return static_cast<size_t>(-1);
    table_record_count(t, &n);
    table_close(t);
    return static_cast<size_t>(n);
  }

  // Kills a program in the middle of a unit: its journals lie beside both
  // tables and only the first table has committed.
  void kill_in_the_middle() {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      engine_exit();
      engine_init();
      unit_crash_after(3);
      move(dir_ + "/old", "N1");
      _exit(3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(file_exists(dir_ + "/old/DATA/NOTES.DB-unit"));
    ASSERT_TRUE(file_exists(dir_ + "/old/SYSTEM/LOG.DB-unit"));
  }
};

TEST_F(UnitMovedTest, MovedInstallationSettlesWhereItLies) {
  kill_in_the_middle();
  fs::rename(dir_ + "/old", dir_ + "/new");
  const std::string root = dir_ + "/new";
  EXPECT_EQ(count_of(root + "/DATA/NOTES"), 1u);
  EXPECT_EQ(count_of(root + "/SYSTEM/LOG"), 1u);
  EXPECT_FALSE(file_exists(root + "/DATA/NOTES.DB-unit"));
  EXPECT_FALSE(file_exists(root + "/SYSTEM/LOG.DB-unit"));
  // Nothing is stuck: the next unit goes through.
  EXPECT_EQ(move(root, "N2"), 0);
  EXPECT_EQ(count_of(root + "/SYSTEM/LOG"), 2u);
}

TEST_F(UnitMovedTest, CopiedInstallationSettlesItselfAndLeavesTheOriginal) {
  kill_in_the_middle();
  fs::copy(dir_ + "/old", dir_ + "/copy", fs::copy_options::recursive);
  const std::string copy = dir_ + "/copy", old = dir_ + "/old";
  // Settling the copy (through its table that has not committed) leaves the original's journals where they are.
  EXPECT_EQ(count_of(copy + "/SYSTEM/LOG"), 1u);
  EXPECT_EQ(count_of(copy + "/DATA/NOTES"), 1u);
  EXPECT_FALSE(file_exists(copy + "/SYSTEM/LOG.DB-unit"));
  EXPECT_TRUE(file_exists(old + "/SYSTEM/LOG.DB-unit"));
  // The original settles on its own when it is next used.
  EXPECT_EQ(count_of(old + "/SYSTEM/LOG"), 1u);
  EXPECT_FALSE(file_exists(old + "/DATA/NOTES.DB-unit"));
  EXPECT_EQ(move(copy, "N2"), 0);
  EXPECT_EQ(move(old, "N3"), 0);
  EXPECT_EQ(count_of(copy + "/DATA/NOTES"), 2u);
  EXPECT_EQ(count_of(old + "/DATA/NOTES"), 2u);
}

}  // namespace
