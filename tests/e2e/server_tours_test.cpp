// Every tour on both backends: one installation with its tables as files, one
// with them on the test server, the same tour run on each; afterwards every
// table exports byte for byte the same, the listings agree, and so do the
// results and the printouts.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/fixture.h"
#include "tests/support/installation.h"
#include "tests/support/test_database.h"

namespace {

namespace fs = std::filesystem;

// The files of a directory (relative names) with their bytes.
std::map<std::string, std::string> files_in(const std::string& dir) {
  std::map<std::string, std::string> files;
  if (!fs::is_directory(dir)) return files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = read_text(e.path().string());
  return files;
}

// "" when the texts are the same, else where they part: the line and both versions of it.
std::string difference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  std::istringstream as(a), bs(b);
  std::string la, lb;
  for (int line = 1;; ++line) {
    bool more_a = static_cast<bool>(std::getline(as, la)), more_b = static_cast<bool>(std::getline(bs, lb));
    if (!more_a && !more_b) return "they differ in their line ends";
    if (!more_a || !more_b || la != lb)
      return "line " + std::to_string(line) + ": files [" + (more_a ? la : "(end)") + "] server [" +
             (more_b ? lb : "(end)") + "]";
  }
}

struct TourCase {
  const char* tour;
  const char* date;
};

class ServerTours : public ::testing::TestWithParam<TourCase> {
 protected:
  // Runs the tour of an installation; its exit code.
  int run_tour(const std::string& install) {
    std::string operator_keys = install + "/OPERATOR.TUR";
    return run_command(bin_path("storedoc") + " --dir " + install + " --headless --virtual-clock --date " +
                       GetParam().date + " --stop-after-script --results " + install + ".results" +
                       (fs::exists(operator_keys) ? " --operator-keys " + operator_keys : std::string()) +
                       " >/dev/null 2>" + install + ".said");
  }
  std::string exported(const std::string& table) {
    std::string file = dir_.file("export.csv");
    std::remove(file.c_str());
    if (run_command(bin_path("storedoc-table") + " export " + table + " " + file + " 2>" + dir_.file("export.said")) !=
        0)
      return "export failed: " + read_text(dir_.file("export.said"));
    return read_text(file);
  }
  std::string listed(const std::string& folder) {
    std::string file = dir_.file("list.txt");
    if (run_command(bin_path("storedoc-table") + " list " + folder + " >" + file + " 2>&1") != 0)
      return "list failed: " + read_text(file);
    return read_text(file);
  }
  TempDir dir_;
};

TEST_P(ServerTours, EveryTableExportsTheSameOnBothBackends) {
  TestDatabase db;
  if (!db.ok()) GTEST_SKIP() << db.why();
  const std::string files = dir_.file("files"), server = dir_.file("server");
  const std::string tour = GetParam().tour;
  ASSERT_EQ(0, run_command(bin_path("storedoc-install") + " " + files + " --tour " + tour + " >/dev/null"));
  ASSERT_EQ(0, run_command(bin_path("storedoc-install") + " " + server + " --tour " + tour + " --server " + db.url() +
                           " >/dev/null"));
  EXPECT_EQ(0, run_tour(files)) << read_text(files + ".said");
  EXPECT_EQ(0, run_tour(server)) << read_text(server + ".said");

  const std::vector<std::string> tables = installation_table_files(files);
  ASSERT_GT(tables.size(), 20u);
  for (const std::string& table : tables) {
    SCOPED_TRACE(table);
    std::string on_files = exported(files + "/" + table);
    ASSERT_NE(0u, on_files.rfind("export failed", 0)) << on_files;
    EXPECT_EQ("", difference(on_files, exported(server + "/" + table)));
  }
  for (const char* folder : {"", "/SYSTEM", "/CODE", "/DATA", "/FLOPPY"})
    EXPECT_EQ("", difference(listed(files + folder), listed(server + folder))) << "the tables of " << folder;
  // On the server's side only the backups on the mapped drive are files.
  for (const std::string& table : installation_table_files(server)) EXPECT_EQ(0u, table.rfind("FLOPPY/", 0)) << table;
  const auto results = files_in(files + ".results"), server_results = files_in(server + ".results");
  EXPECT_EQ(results.size(), server_results.size());
  for (const auto& [name, bytes] : results) {
    auto other = server_results.find(name);
    EXPECT_TRUE(other != server_results.end() && other->second == bytes) << "result " << name;
  }
  EXPECT_TRUE(read_text(files + "/PRINTER.PRN") == read_text(server + "/PRINTER.PRN")) << "the printout";
}

INSTANTIATE_TEST_SUITE_P(Tours, ServerTours,
                         ::testing::Values(TourCase{"menus", "2026-12-22"}, TourCase{"stock", "2026-12-22"},
                                           TourCase{"query", "2026-12-22"}, TourCase{"statistics", "2026-12-24"},
                                           TourCase{"maintenance", "2026-12-22"}, TourCase{"yearend", "2026-12-22"}),
                         [](const ::testing::TestParamInfo<TourCase>& info) { return std::string(info.param.tour); });

}  // namespace
