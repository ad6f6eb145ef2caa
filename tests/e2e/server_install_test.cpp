// Installations whose tables live on a PostgreSQL server: the installer moves
// the demo tables there and keeps no file of them, refuses a database that
// holds an installation already unless --replace, and every program names an
// unreachable server once and makes nothing. The server's password is never
// taken from a command line nor from a settings file others may read.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/fixture.h"
#include "tests/support/installation.h"
#include "tests/support/test_database.h"

namespace {

namespace fs = std::filesystem;

const char kUnreachable[] = "postgresql://desk@127.0.0.1:1/stock";
const char kWithPassword[] = "postgresql://desk:s3cret@127.0.0.1:1/stock";

mode_t mode_of(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 01000;
}

class ServerInstall : public ::testing::Test {
 protected:
  // Runs a program; its exit code, with what it wrote to stderr in said_.
  int run(const std::string& program, const std::string& arguments) {
    int code = run_command(bin_path(program) + " " + arguments + " >/dev/null 2>" + dir_.file("said.txt"));
    said_ = read_text(dir_.file("said.txt"));
    return code;
  }
  TempDir dir_;
  std::string said_;
};

TEST_F(ServerInstall, UnreachableServerIsNamedOnceAndNothingIsMade) {
  const std::string inst = dir_.file("inst");
  EXPECT_EQ(1, run("storedoc-install", inst + " --server " + kUnreachable));
  EXPECT_NE(std::string::npos, said_.find(kUnreachable)) << said_;
  EXPECT_FALSE(fs::exists(inst));
  // A file installation started against the server: one message, no screen, exit 1.
  ASSERT_EQ(0, run("storedoc-install", inst));
  const std::string png = dir_.file("last.png");
  EXPECT_EQ(1, run("storedoc",
                   "--dir " + inst + " --headless --virtual-clock --server " + kUnreachable + " --screenshot " + png));
  EXPECT_NE(std::string::npos, said_.find(std::string("cannot reach the table server ") + kUnreachable)) << said_;
  EXPECT_EQ(1, std::count(said_.begin(), said_.end(), '\n')) << said_;
  EXPECT_FALSE(fs::exists(png));
  EXPECT_EQ(1, run("storedoc-table", "--server " + std::string(kUnreachable) + " export " + inst + "/DATA/STORE"));
  EXPECT_NE(std::string::npos, said_.find(kUnreachable)) << said_;
}

TEST_F(ServerInstall, PasswordOnTheCommandLineIsRefusedAndNeverShown) {
  const std::string inst = dir_.file("inst");
  ASSERT_EQ(0, run("storedoc-install", inst));
  // A URL and the key=value form of a connection string alike.
  for (const std::string with_password :
       {std::string(kWithPassword), std::string("'host=127.0.0.1 port=1 user=desk password=s3cret dbname=stock'")}) {
    const std::string other = dir_.file("other");
    EXPECT_EQ(2, run("storedoc-install", other + " --server " + with_password));
    EXPECT_FALSE(fs::exists(other));
    EXPECT_NE(std::string::npos, said_.find(".pgpass")) << said_;
    EXPECT_EQ(std::string::npos, said_.find("s3cret")) << said_;
    for (const auto& [program, arguments] :
         {std::pair<const char*, std::string>{"storedoc", "--dir " + inst + " --headless --server " + with_password},
          {"storedoc-table", "--server " + with_password + " export " + inst + "/DATA/STORE"},
          {"storedoc-table", "migrate " + inst + " " + with_password}}) {
      EXPECT_EQ(program == std::string("storedoc") ? 2 : 1, run(program, arguments)) << program << " " << with_password;
      EXPECT_EQ(std::string::npos, said_.find("s3cret")) << program << ": " << said_;
    }
  }
}

TEST_F(ServerInstall, PasswordInTheSettingsNeedsAFileOnlyItsOwnerReads) {
  const std::string inst = dir_.file("inst");
  ASSERT_EQ(0, run("storedoc-install", inst));
  const std::string settings = inst + "/STOREDOC.INI";
  { std::ofstream(settings, std::ios::app) << "server=" << kWithPassword << "\n"; }
  ASSERT_EQ(0, ::chmod(settings.c_str(), 0640));
  EXPECT_EQ(2, run("storedoc", "--dir " + inst + " --headless --virtual-clock"));
  EXPECT_NE(std::string::npos, said_.find("chmod 600")) << said_;
  EXPECT_EQ(1, run("storedoc-table", "export " + inst + "/DATA/STORE"));
  EXPECT_NE(std::string::npos, said_.find("chmod 600")) << said_;
  // Private again: the server is tried, and named without the password.
  ASSERT_EQ(0, ::chmod(settings.c_str(), 0600));
  EXPECT_EQ(1, run("storedoc", "--dir " + inst + " --headless --virtual-clock"));
  EXPECT_NE(std::string::npos, said_.find(kUnreachable)) << said_;
  EXPECT_EQ(std::string::npos, said_.find("s3cret")) << said_;
}

TEST_F(ServerInstall, TablesMoveOntoTheServerAndNoFileOfThemStays) {
  TestDatabase db;
  if (!db.ok()) GTEST_SKIP() << db.why();
  const std::string files = dir_.file("files"), inst = dir_.file("inst");
  ASSERT_EQ(0, run("storedoc-install", files));
  ASSERT_EQ(0, run("storedoc-install", inst + " --server " + db.url())) << said_;
  EXPECT_TRUE(installation_table_files(inst).empty());
  for (const char* folder : {"SYSTEM", "CODE", "DATA", "FLOPPY"}) EXPECT_TRUE(fs::is_directory(inst + "/" + folder));
  EXPECT_EQ(0600u, mode_of(inst + "/STOREDOC.INI"));
  EXPECT_NE(std::string::npos, read_text(inst + "/STOREDOC.INI").find("\nserver=" + db.url() + "\n"));
  // Every table of a file installation is on the server with as many records.
  const std::vector<std::string> tables = installation_table_files(files);
  ASSERT_GT(tables.size(), 20u);
  auto server_count = [&](const std::string& table) {
    size_t slash = table.find('/');
    std::string schema = slash == std::string::npos ? "ROOT" : table.substr(0, slash);
    std::string name = slash == std::string::npos ? table : table.substr(slash + 1);
    return db.query("SELECT count(*) FROM \"" + schema + "\".\"" + name + "\"");
  };
  for (const std::string& table : tables) {
    std::string listed = dir_.file("list.txt");
    size_t slash = table.find('/');
    std::string folder = files + (slash == std::string::npos ? "" : "/" + table.substr(0, slash));
    std::string name = slash == std::string::npos ? table : table.substr(slash + 1);
    ASSERT_EQ(0, run_command(bin_path("storedoc-table") + " list " + folder + " >" + listed));
    std::istringstream lines(read_text(listed));
    std::string line_name, count;
    while (lines >> line_name >> count && line_name != name) {
    }
    EXPECT_EQ(count, server_count(table)) << table;
  }

  // A second installation on the same database is refused, changing nothing.
  ASSERT_EQ("", db.query("DELETE FROM \"DATA\".\"STORE\" WHERE \"__seq__\" % 2 = 0"));
  const std::string kept = server_count("DATA/STORE");
  const std::string other = dir_.file("other");
  EXPECT_EQ(1, run("storedoc-install", other + " --server " + db.url()));
  EXPECT_NE(std::string::npos, said_.find("--replace")) << said_;
  EXPECT_FALSE(fs::exists(other));
  EXPECT_EQ(kept, server_count("DATA/STORE"));
  // With --replace the server holds the new installation's tables, whole.
  ASSERT_EQ(0, run("storedoc-install", other + " --server " + db.url() + " --replace --tour stock")) << said_;
  EXPECT_TRUE(installation_table_files(other).empty());
  EXPECT_NE(kept, server_count("DATA/STORE"));
  std::string listed = dir_.file("list.txt");
  ASSERT_EQ(0, run_command(bin_path("storedoc-table") + " list " + files + "/DATA >" + listed));
  EXPECT_NE(std::string::npos,
            read_text(listed).find("STORE        " + std::string(6 - server_count("DATA/STORE").size(), ' ') +
                                   server_count("DATA/STORE")));
  // --replace where nothing is installed yet makes a file installation.
  EXPECT_EQ(0, run("storedoc-install", dir_.file("third") + " --replace")) << said_;
}

// Reporting tools read the tables through the views of the schema "report":
// field names as columns, text as UTF-8, dates as dates, blanks as NULL; a
// table made again keeps its view.
TEST_F(ServerInstall, ReportViewsShowTheTablesToPsql) {
  TestDatabase db;
  if (!db.ok()) GTEST_SKIP() << db.why();
  const std::string inst = dir_.file("inst");
  ASSERT_EQ(0, run("storedoc-install", inst + " --server " + db.url())) << said_;
  auto psql = [&](const std::string& sql) {
    const std::string out = dir_.file("psql.txt"), in = dir_.file("query.sql");
    std::ofstream(in, std::ios::binary) << sql << ";\n";
    run_command("psql -X -A -t -q " + db.url() + " -f " + in + " >" + out + " 2>&1");
    std::string text = read_text(out);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  };
  const std::string row =
      "SELECT \"GOODNAME\", \"GOODSPEC\", \"CHECKDATE\", \"STOCKNUM\", \"REMARK\" IS NULL "
      "FROM report.\"STORE\" WHERE \"GOODSNO\" = 'WJ0001'";
  EXPECT_EQ(u8"英雄钢笔|616型 铱金|2026-11-30|53|t", psql(row));
  EXPECT_EQ("date", psql("SELECT pg_typeof(\"OUTDATE\") FROM report.\"OUPTSTOR\" LIMIT 1"));
  // Made again with --replace: the views are there again.
  ASSERT_EQ(0, run("storedoc-install", dir_.file("again") + " --server " + db.url() + " --replace")) << said_;
  EXPECT_EQ(u8"英雄钢笔|616型 铱金|2026-11-30|53|t", psql(row));
}

// A desk names itself to the server: pg_stat_activity shows which desk holds a
// connection (desk= of the settings, else the installation's folder).
TEST_F(ServerInstall, EachDeskNamesItselfToTheServer) {
  TestDatabase db;
  if (!db.ok()) GTEST_SKIP() << db.why();
  const std::string inst = dir_.file("desk7");
  ASSERT_EQ(0, run("storedoc-install", inst + " --server " + db.url())) << said_;
  for (const char* desk : {"", "counter 2"}) {
    if (*desk) std::ofstream(inst + "/STOREDOC.INI", std::ios::app) << "desk=" << desk << "\n";
    const std::string expected = std::string("storedoc ") + (*desk ? desk : "desk7");
    // On the real clock the tour takes long enough to be seen.
    const std::string program = bin_path("storedoc");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const int quiet = ::open("/dev/null", O_WRONLY);
      dup2(quiet, 1);
      dup2(quiet, 2);
      execl(program.c_str(), program.c_str(), "--dir", inst.c_str(), "--headless", static_cast<char*>(nullptr));
      _exit(127);
    }
    std::string seen;
    auto named = [&] { return !seen.empty() && seen != "0" && seen.rfind("error", 0) != 0; };
    for (int i = 0; i < 200 && !named(); ++i) {
      seen = db.query("SELECT count(*) FROM pg_stat_activity WHERE application_name = '" + expected + "'");
      if (!named()) usleep(50000);
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(named()) << expected << ": " << seen;
  }
}

// The table tool's commands give the same answers on a server installation as
// on a file one: the fields, the list, the reports, the ledger check, and an
// import followed by an export.
TEST_F(ServerInstall, TableToolAnswersTheSameOnBothBackends) {
  TestDatabase db;
  if (!db.ok()) GTEST_SKIP() << db.why();
  const std::string files = dir_.file("files"), inst = dir_.file("inst");
  ASSERT_EQ(0, run("storedoc-install", files));
  ASSERT_EQ(0, run("storedoc-install", inst + " --server " + db.url())) << said_;
  const std::string csv = dir_.file("rows.csv");
  std::ofstream(csv)
      << "GOODSNO,GOODNAME,GOODSPEC,GOODAREA,GOODUNIT,MAKER,PRICE,STOREPLC,MAXNUM,MINNUM,MONSALE,"
         "YEARBEG,QUARBEG,MONTHBEG,YEARIN,YEAROUT,QUARIN,QUAROUT,MONTHIN,MONTHOUT,STOCKNUM,STOCKSUM,"
         "CHECKDATE,KEEPER,REMARK\n"
      << u8"ZZ0001,裁纸刀,大号,上海,把,上海文具厂,5,一号库B架,50,5,1,0,0,0,0,0,0,0,0,0,0,0,2026-11-30,刘志强,\n";
  // The second import meets its key again: refused, nothing imported.
  const struct {
    const char* command;
    int code;
  } cases[] = {{"fields %s/DATA/STORE", 0},
               {"list %s/DATA", 0},
               {"list %s/SYSTEM", 0},
               {"report %s/DATA/GOODS", 0},
               {"report %s/DATA/GOODS --print", 0},
               {"check %s 2026-12-22", 0},
               {"import %s/DATA/STORE ROWS", 0},
               {"export %s/DATA/STORE", 0},
               {"import %s/DATA/STORE ROWS", 1},
               {"list %s/DATA", 0}};
  for (const auto& [command, code] : cases) {
    std::string answers[2];
    int codes[2];
    for (int side = 0; side < 2; ++side) {
      std::string arguments = command;
      arguments.replace(arguments.find("%s"), 2, side == 0 ? files : inst);
      if (size_t rows = arguments.find("ROWS"); rows != std::string::npos) arguments.replace(rows, 4, csv);
      std::string out = dir_.file("out.txt");
      codes[side] = run_command(bin_path("storedoc-table") + " " + arguments + " >" + out + " 2>&1");
      answers[side] = read_text(out);
      for (const std::string& dir : {files, inst})
        for (size_t at = answers[side].find(dir); at != std::string::npos; at = answers[side].find(dir))
          answers[side].replace(at, dir.size(), "DIR");
    }
    EXPECT_EQ(code, codes[0]) << command << ": " << answers[0];
    EXPECT_EQ(code, codes[1]) << command << ": " << answers[1];
    EXPECT_EQ(answers[0], answers[1]) << command;
  }
}

}  // namespace
