// What killed programs leave beside the tables - a table built under another
// name that never went into place, a unit journal never moved into place - is
// removed; tables, their logs, whole journals and files still being written stay.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>

#include "tests/engine/engine_fixture.h"

namespace {

class Leftovers : public EngineBase {
 protected:
  void SetUp() override { start(Backend::kFile); }
  void touch(const std::string& file) { std::ofstream(dir_ + "/" + file) << "x"; }
  bool there(const std::string& file) { return ::access((dir_ + "/" + file).c_str(), F_OK) == 0; }
};

TEST_F(Leftovers, KilledBuildsAndJournalsGoTheRestStays) {
  make_table("GOODS", true);
  for (const char* f : {"GOODS.DB.new", "GOODS.DB.new-wal", "GOODS.DB.new-shm", "GOODS.DB.new-journal",
                        "STORE.DB-unit.tmp", "STORE.DB-unit", "NOTES.DB-wal", "README.new"})
    touch(f);
  // A build under way in another program holds its file.
  touch("BUSY.DB.new");
  touch("BUSY.DB.new-wal");
  int held = ::open((dir_ + "/BUSY.DB.new").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(0, ::flock(held, LOCK_EX));

  EXPECT_EQ(0, engine_remove_leftovers(dir_.c_str()));
  for (const char* f :
       {"GOODS.DB.new", "GOODS.DB.new-wal", "GOODS.DB.new-shm", "GOODS.DB.new-journal", "STORE.DB-unit.tmp"})
    EXPECT_FALSE(there(f)) << f;
  for (const char* f : {"GOODS.DB", "STORE.DB-unit", "NOTES.DB-wal", "README.new", "BUSY.DB.new", "BUSY.DB.new-wal"})
    EXPECT_TRUE(there(f)) << f;
  ::close(held);
  EXPECT_EQ(0, engine_remove_leftovers(dir_.c_str()));
  EXPECT_FALSE(there("BUSY.DB.new"));
  EXPECT_EQ(kEngineDirNotFound, engine_remove_leftovers((dir_ + "/NONE").c_str()));
}

}  // namespace
