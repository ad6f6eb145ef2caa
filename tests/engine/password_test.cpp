// Protected tables: refused until the password is registered; no password on disk.
#include <fstream>
#include <iterator>

#include "tests/engine/engine_fixture.h"

namespace {

// Takes one protected table through refusal, a wrong password, the right one and an engine
// restart, then looks for the password on disk. The helper reads each regular file below a
// directory whole and as raw bytes, so the search also covers table files and the copy in the
// subdirectory.
bool any_file_contains(const std::string& dir, const std::string& needle) {
  for (auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (content.find(needle) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

TEST_P(EngineTest, ProtectedTableOpensOnlyWithItsPassword) {
  const std::string password = "Kx7!secret-word";
  std::filesystem::create_directory(dir_ + "/copy");
  make_table("SECRET", true);
  ASSERT_EQ(table_protect(name("SECRET").c_str(), password.c_str()), 0);
  TableHandle t;
  EXPECT_EQ(table_open(name("SECRET").c_str(), &t, 0, 0), kEngineNoAccess);
  EXPECT_EQ(table_copy(name("SECRET").c_str(), name("copy/SECRET").c_str()), kEngineNoAccess);
  EXPECT_EQ(table_empty(name("SECRET").c_str()), kEngineNoAccess);
  EXPECT_EQ(table_delete(name("SECRET").c_str()), kEngineNoAccess);
  // Registering succeeds for a password that fits no table here; the mismatch shows only when the
  // table is opened.
  ASSERT_EQ(password_add("wrong password"), 0);
  EXPECT_EQ(table_open(name("SECRET").c_str(), &t, 0, 0), kEngineNoAccess);

  ASSERT_EQ(password_add(password.c_str()), 0);
  ASSERT_EQ(table_open(name("SECRET").c_str(), &t, 0, 0), 0);
  RecordHandle r;
  ASSERT_EQ(recbuf_open(t, &r), 0);
  ASSERT_EQ(append_code(t, r, "A"), 0);
  ASSERT_EQ(table_close(t), 0);
  ASSERT_EQ(table_copy(name("SECRET").c_str(), name("copy/SECRET").c_str()), 0);

  // The copy stays protected; a restarted engine has forgotten the passwords.
  ASSERT_EQ(engine_exit(), 0);
  ASSERT_EQ(engine_init(), 0);
  EXPECT_EQ(table_open(name("copy/SECRET").c_str(), &t, 0, 0), kEngineNoAccess);
  EXPECT_EQ(password_add(""), kEngineInvalidArgument);
  EXPECT_EQ(password_add(nullptr), kEngineInvalidArgument);

  EXPECT_FALSE(any_file_contains(dir_, password));
  // The tail alone is the stricter search: it would still be found if the first characters were
  // stored apart or altered, where the search for the whole password would miss it.
  EXPECT_FALSE(any_file_contains(dir_, "secret-word"));
}
