// Tables on a write-protected medium (a tmpfs mounted read-only in a namespace
// of the test's own) give the engine's write-protect code, not "file not found"
// or a general hardware error.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/engine_codes.h"
#include "tests/faults/own_namespace.h"
#include "tests/support/fixture.h"

namespace {

constexpr int kNoNamespace = 200;

// The child: a table made on the medium, the medium then write-protected; the
// codes of opening, creating, copying onto and deleting it, one byte each.
[[noreturn]] void protected_medium(const std::string& mount_point, int out_fd) {
  if (!own_namespace() || mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=4m") != 0) _exit(kNoNamespace);
  const std::string table = mount_point + "/NOTES";
  const std::string elsewhere = mount_point + "/../ELSEWHERE";
  const char* names[] = {"Code"};
  const char* types[] = {"A8"};
  engine_exit();
  engine_init();
  if (table_create(table.c_str(), 1, names, types) != 0 || table_create(elsewhere.c_str(), 1, names, types) != 0)
    _exit(3);
  if (mount("tmpfs", mount_point.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=4m") != 0) _exit(kNoNamespace);
  TableHandle t;
  const char codes[4] = {static_cast<char>(table_open(table.c_str(), &t, 0, 0)),
                         static_cast<char>(table_create((mount_point + "/FRESH").c_str(), 1, names, types)),
                         static_cast<char>(table_copy(elsewhere.c_str(), table.c_str())),
                         static_cast<char>(table_delete(table.c_str()))};
  _exit(write(out_fd, codes, sizeof codes) == static_cast<ssize_t>(sizeof codes) ? 0 : 4);
}

TEST(WriteProtect, TablesOnAWriteProtectedMediumGiveTheWriteProtectCode) {
  TempDir dir;
  const std::string mount_point = dir.file("floppy");
  ASSERT_EQ(0, run_command("mkdir -p " + mount_point));
  ASSERT_EQ(0, engine_init());
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) protected_medium(mount_point, fds[1]);
  close(fds[1]);
  char codes[4] = {};
  ssize_t got = read(fds[0], codes, sizeof codes);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  engine_exit();
  if (WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespace) GTEST_SKIP() << "no user and mount namespaces here";
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  ASSERT_EQ(got, 4);
  const char* what[4] = {"open", "create", "copy onto", "delete"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(kEngineWriteProtected, codes[i]) << what[i];
}

}  // namespace
