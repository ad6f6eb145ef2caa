// storedoc-table on a small installation: fields, export, import and the
// all-or-nothing refusal of a bad import.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/engine_codes.h"
#include "platform/engine/server/pg_link.h"
#include "tables/table_password.h"
#include "tests/support/fixture.h"
#include "tools/install/install_tables.h"
#include "tools/table/table_tool.h"

namespace {

// UTF-8, as the data sources and the CSV files are.
const char kSource[] =
    u8"# a code table and a note table of a test installation\n"
    u8"table ITEMS\ncategory 3\nkey 1\n"
    u8"field ITEMNO A8\nfield ITEMNAME A24\nfield QTY N\nfield BOXES S\nfield GOTDATE D\n"
    u8"rows\n"
    u8"ITEMNO,ITEMNAME,QTY,BOXES,GOTDATE\n"
    u8"A001,\"钢笔, 英雄\",12.5,3,2026-03-05\n"
    u8"A002,\"说 \"\"好\"\"\",,0,2026.12.15\n"
    u8"A003,,-4,,\n";

class TableTool : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, engine_init());
    std::string data = dir_.file("data");
    std::filesystem::create_directories(data);
    std::ofstream(data + "/ITEMS.tbl") << kSource;
    std::ofstream(dir_.file("STOREDOC.INI")) << "password_seed_1=abcdefgh\npassword_seed_2=ijklmnopq\n";
    std::string error;
    char p1[16], p2[16];
    make_table_password("abcdefgh", p1, sizeof p1);
    make_table_password("ijklmnopq", p2, sizeof p2);
    ASSERT_TRUE(install_tables(data, dir_.path(), p1, p2, &error)) << error;
    table_ = dir_.file("DATA/ITEMS");
    engine_exit();  // the tool starts the engine itself
  }

  // Runs the tool in this process; its output and error text.
  int run(std::vector<std::string> args, std::string* out, std::string* err = nullptr) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    FILE* o = std::tmpfile();
    FILE* e = std::tmpfile();
    int rc = table_tool_run(static_cast<int>(argv.size()), argv.data(), o, e);
    *out = slurp(o);
    std::string errors = slurp(e);
    if (err) *err = errors;
    return rc;
  }
  static std::string slurp(FILE* f) {
    std::string text;
    std::rewind(f);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
  }
  // The engine with the test installation's passwords, for the test's own table calls.
  static bool start_engine() {
    if (engine_init() != 0) return false;
    char p1[16], p2[16];
    make_table_password("abcdefgh", p1, sizeof p1);
    make_table_password("ijklmnopq", p2, sizeof p2);
    return password_add(p1) == 0 && password_add(p2) == 0;
  }
  RecordNumber count(const std::string& table) {
    TableHandle h;
    RecordNumber n = -1;
    if (!start_engine()) return n;
    if (table_open(table.c_str(), &h, 0, 0) == 0) {
      table_record_count(h, &n);
      table_close(h);
    }
    engine_exit();
    return n;
  }

  TempDir dir_;
  std::string table_;
};

TEST_F(TableTool, FieldsNamesNumberTypeAndKey) {
  std::string out;
  ASSERT_EQ(0, run({"fields", table_}, &out));
  std::istringstream lines(out);
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    rows.push_back(w);
  }
  ASSERT_EQ(5u, rows.size()) << out;
  EXPECT_EQ((std::vector<std::string>{"1", "ITEMNO", "A8", "key"}), rows[0]);
  EXPECT_EQ((std::vector<std::string>{"3", "QTY", "N"}), rows[2]);
  EXPECT_EQ((std::vector<std::string>{"5", "GOTDATE", "D"}), rows[4]);
}

TEST_F(TableTool, ListsTheTablesOfADirectory) {
  std::string out;
  ASSERT_EQ(0, run({"list", dir_.file("DATA")}, &out));
  EXPECT_NE(std::string::npos, out.find("ITEMS")) << out;
  EXPECT_NE(std::string::npos, out.find(" 3\n")) << out;
}

TEST_F(TableTool, ExportThenImportIntoAnEmptyCopyRoundTrips) {
  std::string exported;
  ASSERT_EQ(0, run({"export", table_}, &exported));
  EXPECT_EQ(
      u8"ITEMNO,ITEMNAME,QTY,BOXES,GOTDATE\n"
      u8"A001,\"钢笔, 英雄\",12.5,3,2026-03-05\n"
      u8"A002,\"说 \"\"好\"\"\",,0,2026-12-15\n"
      u8"A003,,-4,,\n",
      exported);
  std::string file = dir_.file("items.csv");
  std::string out;
  ASSERT_EQ(0, run({"export", table_, file}, &out));
  std::string copy = dir_.file("DATA/COPY");
  ASSERT_TRUE(start_engine());
  ASSERT_EQ(0, table_copy(table_.c_str(), copy.c_str()));
  ASSERT_EQ(0, table_empty(copy.c_str()));
  engine_exit();
  ASSERT_EQ(0, run({"import", copy, file}, &out));
  std::string again;
  ASSERT_EQ(0, run({"export", copy}, &again));
  EXPECT_EQ(exported, again);
}

TEST_F(TableTool, ABlankRecordOfAOneFieldTableRoundTrips) {
  const std::string one = dir_.file("DATA/ONE");
  ASSERT_TRUE(start_engine());
  const char* names[] = {"NAME"};
  const char* types[] = {"A8"};
  ASSERT_EQ(0, table_create(one.c_str(), 1, names, types));
  TableHandle t;
  RecordHandle r;
  ASSERT_EQ(0, table_open(one.c_str(), &t, 0, 0));
  ASSERT_EQ(0, recbuf_open(t, &r));
  ASSERT_EQ(0, put_alpha(r, 1, "x"));
  ASSERT_EQ(0, record_append(t, r));
  ASSERT_EQ(0, recbuf_empty(r));
  ASSERT_EQ(0, record_append(t, r));
  ASSERT_EQ(0, put_alpha(r, 1, "y"));
  ASSERT_EQ(0, record_append(t, r));
  ASSERT_EQ(0, table_close(t));
  engine_exit();
  const std::string file = dir_.file("one.csv");
  std::string out, exported;
  ASSERT_EQ(0, run({"export", one, file}, &out));
  ASSERT_EQ(0, run({"export", one}, &exported));
  ASSERT_TRUE(start_engine());
  ASSERT_EQ(0, table_empty(one.c_str()));
  engine_exit();
  ASSERT_EQ(0, run({"import", one, file}, &out)) << out;
  EXPECT_EQ(3, count(one));
  std::string again;
  ASSERT_EQ(0, run({"export", one}, &again));
  EXPECT_EQ(exported, again);
}

TEST_F(TableTool, ExportForSpreadsheetsBeginsWithTheUtf8Mark) {
  std::string plain, marked, out;
  ASSERT_EQ(0, run({"export", table_}, &plain));
  ASSERT_EQ(0, run({"export", table_, "--utf8-mark"}, &marked));
  EXPECT_EQ("\xEF\xBB\xBF" + plain, marked);
  const std::string file = dir_.file("marked.csv");
  ASSERT_EQ(0, run({"export", "--utf8-mark", table_, file}, &out));
  const std::vector<uint8_t> bytes = read_file_bytes(file);
  EXPECT_EQ(marked, std::string(bytes.begin(), bytes.end()));
}

TEST_F(TableTool, ABadRowRefusesTheWholeImportAndIsNamed) {
  struct Case {
    std::string rows;
    const char* names;
  };
  const Case cases[] = {
      {"B001,ok,1,1,2026-01-02\nB002,bad date,1,1,2026-02-30\n", "row 2"},
      {"B001,ok,1,1,\nB002,too many,1,1,,9\n", "row 2"},
      {"B001,ok,1,1,\nB002,ok,x,1,\n", "row 2"},
      {"B001,ok,1,1,\nB002,ok,1,1,\nA002,already there,1,1,\n", "row 3"},
      {"B001,ok,1,1,\nB001,twice,1,1,\n", "row 2"},
      {u8"B001,名字太长名字太长名字太长名字太长,1,1,\n", "row 1"},
      {"B001,ok,1,1,\nB002,hex,0x1A,1,\n", "row 2"},
      {"B001,ok,inf,1,\n", "row 1"},
      {std::string("B001,ok,1,1,\nB002,n\0ul,1,1,\n", 28), "row 2"},
  };
  for (const Case& c : cases) {
    std::string file = dir_.file("bad.csv");
    std::ofstream(file) << "ITEMNO,ITEMNAME,QTY,BOXES,GOTDATE\n" << c.rows;
    std::string before, out, err, after;
    ASSERT_EQ(0, run({"export", table_}, &before));
    EXPECT_EQ(1, run({"import", table_, file}, &out, &err)) << c.rows;
    EXPECT_NE(std::string::npos, err.find(c.names)) << err;
    ASSERT_EQ(0, run({"export", table_}, &after));
    EXPECT_EQ(before, after) << c.rows;
    EXPECT_EQ(3, count(table_));
  }
}

TEST_F(TableTool, AYearBelowAHundredIsKeptAsWritten) {
  std::string file = dir_.file("old.csv");
  std::ofstream(file) << "ITEMNO,ITEMNAME,QTY,BOXES,GOTDATE\nB001,,1,1,0050-03-01\nB002,,1,1,0099-12-31\n";
  std::string out, err, exported;
  ASSERT_EQ(0, run({"import", table_, file}, &out, &err)) << err;
  ASSERT_EQ(0, run({"export", table_}, &exported));
  EXPECT_NE(std::string::npos, exported.find("B001,,1,1,0050-03-01\n")) << exported;
  EXPECT_NE(std::string::npos, exported.find("B002,,1,1,0099-12-31\n")) << exported;
}

TEST_F(TableTool, AHeaderThatDoesNotNameTheFieldsIsRefused) {
  std::string file = dir_.file("bad.csv");
  std::ofstream(file) << "ITEMNO,QTY\nB001,1\n";
  std::string out, err;
  EXPECT_EQ(1, run({"import", table_, file}, &out, &err));
  EXPECT_NE(std::string::npos, err.find("header")) << err;
  EXPECT_EQ(3, count(table_));
  EXPECT_EQ(2, run({"frobnicate", table_}, &out, &err));
}

// Moving the installation onto a server: a database of its own on the test
// server (scripts/test-server.sh), dropped at the end.
TEST_F(TableTool, MigrateMovesEveryTableCheckedAndNeverTwice) {
  std::string out, err;
  // A password on the command line is refused unshown (others see command lines).
  EXPECT_EQ(run({"migrate", dir_.path(), "postgresql://desk:s3cret@127.0.0.1:1/stock"}, &out, &err), 1);
  EXPECT_NE(err.find(".pgpass"), std::string::npos) << err;
  EXPECT_EQ(err.find("s3cret"), std::string::npos);
  EXPECT_EQ(run({"migrate", dir_.path(), "postgresql://desk@127.0.0.1:1/stock"}, &out, &err), 1);
  EXPECT_NE(err.find("cannot reach the server postgresql://desk@127.0.0.1:1/stock"), std::string::npos) << err;
  const char* server = std::getenv("STOREDOC_TEST_SERVER");
  if (!server || !*server)
    GTEST_SKIP() << "no test server (scripts/test-server.sh start, then export STOREDOC_TEST_SERVER)";
  std::string admin_url = server;
  std::string db = "migrate_" + std::to_string(::getpid());
  std::string url = admin_url.substr(0, admin_url.rfind('/') + 1) + db;
  PgLink admin;
  ASSERT_EQ(admin.open(admin_url, 2000), 0) << admin.last_error();
  admin.exec("DROP DATABASE IF EXISTS " + db, kEngineFileBusy);
  ASSERT_EQ(admin.exec("CREATE DATABASE " + db, kEngineFileBusy), 0) << admin.last_error();

  EXPECT_EQ(run({"migrate", dir_.path(), url, "--set-server"}, &out, &err), 0) << err;
  EXPECT_NE(out.find("DATA/ITEMS"), std::string::npos) << out;
  EXPECT_NE(out.find("3 records checked"), std::string::npos) << out;
  // The settings name the server now, still private; the seeds are kept.
  std::ifstream settings(dir_.file("STOREDOC.INI"));
  std::stringstream text;
  text << settings.rdbuf();
  EXPECT_EQ("password_seed_1=abcdefgh\npassword_seed_2=ijklmnopq\nserver=" + url + "\n", text.str());
  struct stat st;
  ASSERT_EQ(0, ::stat(dir_.file("STOREDOC.INI").c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 0777);
  // The table files stay, without the log files of their reading.
  EXPECT_TRUE(std::filesystem::exists(table_ + ".DB"));
  for (const char* companion : {"-wal", "-shm"})
    EXPECT_FALSE(std::filesystem::exists(table_ + ".DB" + companion)) << companion;
  {
    PgLink link;
    ASSERT_EQ(link.open(url, 2000), 0);
    PgResult r;
    ASSERT_EQ(link.exec("SELECT count(*), count(\"f3\") FROM \"DATA\".\"ITEMS\"", {}, &r, kEngineTableBusy), 0);
    EXPECT_EQ(r.text(0, 0), "3");
    EXPECT_EQ(r.text(0, 1), "2");  // one quantity is blank
  }
  // A second run finds the tables there and moves nothing.
  EXPECT_EQ(run({"migrate", dir_.path(), url}, &out, &err), 1);
  EXPECT_NE(err.find("already"), std::string::npos) << err;
  EXPECT_EQ(admin.exec("DROP DATABASE " + db, kEngineFileBusy), 0) << admin.last_error();
}

}  // namespace
