// The WAL-index header that the table files watch for other programs'
// commits: SQLite's own layout, checked against the SQLite we are built with.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/engine/file/wal_watch.h"
#include "tests/support/fixture.h"

namespace {

// Checks that one SQLite connection can notice another's commit by reading words of the WAL index
// in shared memory, without running a query. Both connections open the same file; one supplies the
// header pointer, while the other inserts a row and then merely reads. The header is compared with
// a copy taken before each of these steps. Connections close in their destructors, before the
// temporary directory declared ahead of them goes away.
struct Db {
  sqlite3* db = nullptr;
  explicit Db(const std::string& path) { sqlite3_open(path.c_str(), &db); }
  ~Db() { sqlite3_close(db); }
  int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
};

}  // namespace

TEST(WalIndexTest, EveryCommitOfAnotherConnectionCountsTheHeaderUpByOne) {
  TempDir dir;
  const std::string path = dir.file("T.DB");
  Db mine(path), other(path);
  ASSERT_EQ(mine.exec("PRAGMA journal_mode=WAL; CREATE TABLE data (x); SELECT count(*) FROM data"), SQLITE_OK);
  const uint32_t* header = wal_index_header(mine.db);
  ASSERT_NE(header, nullptr) << "SQLite " << sqlite3_libversion()
                             << " keeps its WAL index in another form: the table files' look at other programs' "
                                "commits must be written anew for it";
  uint32_t before[kWalIndexHeaderWords];
  for (int i = 0; i < kWalIndexHeaderWords; ++i) before[i] = header[i];

  // Outside a transaction an INSERT commits by itself, so this is exactly one commit.
  ASSERT_EQ(other.exec("INSERT INTO data VALUES (1)"), SQLITE_OK);
  EXPECT_EQ(header[kWalIndexChangeWord], before[kWalIndexChangeWord] + 1)
      << "SQLite " << sqlite3_libversion() << " counts its commits in the WAL-index header otherwise";
  // One changed word is enough, since half of a checksum may happen to keep its value.
  EXPECT_TRUE(header[kWalIndexChecksumWords[0]] != before[kWalIndexChecksumWords[0]] ||
              header[kWalIndexChecksumWords[1]] != before[kWalIndexChecksumWords[1]])
      << "SQLite " << sqlite3_libversion() << " keeps the header's checksum elsewhere";

  // Without a commit the header stays as it was.
  for (int i = 0; i < kWalIndexHeaderWords; ++i) before[i] = header[i];
  ASSERT_EQ(other.exec("SELECT count(*) FROM data"), SQLITE_OK);
  for (int i = 0; i < kWalIndexHeaderWords; ++i) EXPECT_EQ(header[i], before[i]) << "word " << i;
}
