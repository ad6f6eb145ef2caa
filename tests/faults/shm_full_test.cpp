// A full disk while SQLite grows a table's shared-memory index (the -shm file
// beside a table in WAL mode) is the engine's disk-full code, like a full disk
// anywhere else, and not an I/O error of the host.
//
// The first 32 KiB of a -shm file index the first 4062 frames of the WAL; the
// next frame needs a second region. The child fills a WAL up to that point on a
// small tmpfs of its own, leaves room for the frames of a few more commits but
// not for the region as well, and commits until one fails.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/engine/engine_codes.h"
#include "platform/engine/file/file_table.h"
#include "tests/faults/own_namespace.h"
#include "tests/support/fixture.h"

namespace {

constexpr int kNoNamespace = 200;
constexpr int kNoSetup = 201;
constexpr int kAllStored = 202;
constexpr int kNotShm = 203;

bool leave_free(const std::string& dir, long long free_bytes) {
  struct statvfs vfs;
  if (statvfs(dir.c_str(), &vfs) != 0) return false;
  const long long now = static_cast<long long>(vfs.f_bavail) * static_cast<long long>(vfs.f_frsize);
  int fd = ::open((dir + "/FILLER").c_str(), O_WRONLY | O_CREAT, 0600);
  if (fd < 0) return false;
  bool ok = now > free_bytes && posix_fallocate(fd, 0, now - free_bytes) == 0;
  ::close(fd);
  return ok;
}

long long file_size(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0 ? st.st_size : -1;
}

// The child: the engine code of the commit that failed.
[[noreturn]] void grow_on_full_disk(const std::string& mount_point) {
  if (!own_namespace() || mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=32m") != 0) _exit(kNoNamespace);
  if (chdir(mount_point.c_str()) != 0) _exit(kNoSetup);
  sqlite3* db = nullptr;
  if (sqlite3_open("GOODS.DB", &db) != SQLITE_OK ||
      sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE t(x)", nullptr, nullptr,
                   nullptr) != SQLITE_OK)
    _exit(kNoSetup);
  const int frame = 4096 + 24;
  while (file_size("GOODS.DB-wal") / frame < 4050)
    if (sqlite3_exec(db, "INSERT INTO t VALUES(randomblob(3000))", nullptr, nullptr, nullptr) != SQLITE_OK)
      _exit(kNoSetup);
  if (file_size("GOODS.DB-shm") != 32768 || !leave_free(mount_point, 48 * 1024)) _exit(kNoSetup);
  for (int i = 0; i < 50; ++i) {
    int rc = sqlite3_exec(db, "INSERT INTO t VALUES(randomblob(3000))", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) continue;
    if (sqlite3_extended_errcode(db) != SQLITE_IOERR_SHMSIZE) _exit(kNotShm);
    errno = 0;  // what the engine's own calls after the failure may leave
    _exit(code_of_db(db, rc, kEngineTableBusy));
  }
  _exit(kAllStored);
}

TEST(ShmFull, FullDiskGrowingTheShmFileIsDiskFull) {
  TempDir dir;
  const std::string mount_point = dir.file("disk");
  std::filesystem::create_directories(mount_point);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) grow_on_full_disk(mount_point);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  const int code = WEXITSTATUS(status);
  if (code == kNoNamespace) GTEST_SKIP() << "no user and mount namespaces here";
  ASSERT_NE(kNoSetup, code);
  ASSERT_NE(kAllStored, code) << "no commit failed";
  ASSERT_NE(kNotShm, code) << "a commit failed before the -shm file had to grow";
  EXPECT_EQ(kEngineDiskFull, code);
}

}  // namespace
