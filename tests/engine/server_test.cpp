// The server backend's groundwork: which names reach the server, the server
// connection and its codes, and the tables' layout on a real server (the
// throwaway cluster of scripts/test-server.sh; without it those tests skip).
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <cmath>
#include <limits>
#include "platform/dos/dos.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_codes.h"
#include "platform/engine/server/pg_link.h"
#include "platform/engine/server/pg_migrate.h"
#include "platform/engine/server/pg_schema.h"
#include "platform/engine/server/pg_values.h"
#include "platform/engine/server_route.h"

namespace {

const char* test_server() {
  const char* url = std::getenv("STOREDOC_TEST_SERVER");
  return url && *url ? url : nullptr;
}

struct RouteCase {
  const char* name;  // relative to the case's base folder
  bool server_set;
  bool inside;  // the name is taken inside the installation (else in a folder beside it)
  short code;
  bool on_server;
  const char* schema;
  const char* table;
};

TEST(ServerRouteTest, NamesInsideTheInstallationReachTheServer) {
  char tmpl[] = "/tmp/route-test-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string base = tmpl;
  std::filesystem::create_directories(base + "/inst/DATA");
  std::filesystem::create_directories(base + "/inst/SYSTEM");
  std::filesystem::create_directories(base + "/inst/FLOPPY");
  std::filesystem::create_directories(base + "/floppy");
  std::filesystem::create_directories(base + "/inst/WORK/00C0FFEE");
  std::filesystem::create_directories(base + "/inst/WORK/NOTADESK");
  const RouteCase cases[] = {
      {"DATA/goods", true, true, 0, true, "DATA", "GOODS"},
      {"SYSTEM/USERS", true, true, 0, true, "SYSTEM", "USERS"},
      {"PARTS", true, true, 0, true, "ROOT", "PARTS"},
      {"DATA/../DATA/IN9701", true, true, 0, true, "DATA", "IN9701"},
      {"OUT9703", true, false, 0, false, "", ""},
      {"FLOPPY/OUT9703", true, true, 0, false, "", ""},
      {"WORK/00C0FFEE/TMPTABLE", true, true, 0, true, "DESK_00C0FFEE", "TMPTABLE"},
      {"WORK/NOTADESK/TMPTABLE", true, true, 0, false, "", ""},
      {"DATA/goods", false, true, 0, false, "", ""},
      {"DATA/\xb9\xa4\xd7\xca", true, true, kEngineBadTableName, false, "", ""},
      {"DATA/A.B", true, true, kEngineBadTableName, false, "", ""},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine_set_server(c.server_set ? "postgresql://desk@127.0.0.1:1/stock" : "", (base + "/inst").c_str());
    std::string name = base + (c.inside ? "/inst/" : "/floppy/") + c.name;
    bool on_server = true;
    ServerTable t;
    EXPECT_EQ(server_table_of(name.c_str(), &on_server, &t), c.code);
    EXPECT_EQ(on_server, c.on_server);
    if (c.on_server) {
      EXPECT_EQ(t.schema, c.schema);
      EXPECT_EQ(t.table, c.table);
    }
  }
  // A backup to a mapped drive stays a file even with the server set.
  dos_map_drive('A', (base + "/floppy/").c_str());
  engine_set_server("postgresql://desk@127.0.0.1:1/stock", (base + "/inst").c_str());
  bool on_server = true;
  ServerTable t;
  EXPECT_EQ(server_table_of("A:\\OUT9703", &on_server, &t), 0);
  EXPECT_FALSE(on_server);
  dos_clear_drive_map();
  engine_set_server("", "");
  std::filesystem::remove_all(base);
}

TEST(ServerLinkTest, ServerStatesMapOntoEngineCodes) {
  const struct {
    const char* state;
    short code;
  } cases[] = {
      {"55P03", kEngineTableBusy},     {"40P01", kEngineTableBusy}, {"23505", kEngineKeyViolation},
      {"42P01", kEngineTableNotFound}, {"53100", kEngineDiskFull},  {"08006", kEngineHardwareError},
      {"57P01", kEngineHardwareError}, {"28P01", kEngineNoAccess},  {"42501", kEngineNoAccess},
      {nullptr, kEngineHardwareError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state ? c.state : "(none)");
    EXPECT_EQ(pg_code_of_state(c.state, kEngineTableBusy), c.code);
  }
  EXPECT_EQ(pg_code_of_state("55P03", kEngineFileBusy), kEngineFileBusy);
}

TEST(ServerLinkTest, PrintableUrlCarriesNoSecret) {
  const struct {
    const char* url;
    const char* shown;
  } cases[] = {
      {"postgresql://desk:s3cret@db.example:5433/stock", "postgresql://desk@db.example:5433/stock"},
      {"postgresql://desk@127.0.0.1/stock?password=s3cret", "postgresql://desk@127.0.0.1/stock"},
      {"postgresql://127.0.0.1:5432/stock", "postgresql://127.0.0.1:5432/stock"},
      {"not a url", "(server)"},
  };
  for (const auto& c : cases) EXPECT_EQ(pg_printable_url(c.url), c.shown);
}

TEST(ServerLinkTest, UnreachableServerGivesTheHardwareCodeWithoutTheSecret) {
  PgLink link;
  // Port 1 on the loopback: nothing listens there.
  EXPECT_EQ(link.open("postgresql://desk:s3cret@127.0.0.1:1/stock", 100), kEngineHardwareError);
  EXPECT_FALSE(link.is_open());
  EXPECT_EQ(link.last_error().find("s3cret"), std::string::npos);
  EXPECT_EQ(link.open("file:///tmp/x", 100), kEngineInvalidArgument);
}

// A schema of its own for every test, dropped at the end.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    url_ = test_server();
    if (!url_) GTEST_SKIP() << "no test server (scripts/test-server.sh start, then export STOREDOC_TEST_SERVER)";
    ASSERT_EQ(link_.open(url_, 200), 0) << link_.last_error();
    schema_ = "TEST" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    if (schema_.size() > 63) schema_.resize(63);
    link_.exec("DROP SCHEMA IF EXISTS " + quote_identifier(schema_) + " CASCADE", kEngineFileBusy);
  }
  void TearDown() override {
    if (link_.is_open()) link_.exec("DROP SCHEMA IF EXISTS " + quote_identifier(schema_) + " CASCADE", kEngineFileBusy);
  }
  static std::vector<FieldDef> goods_fields() {
    std::vector<FieldDef> fields;
    const char* names[] = {"\xb4\xfa\xba\xc5", "Price", "Count", "Day"};  // 代号
    const char* types[] = {"A8", "N", "S", "D"};
    for (int i = 0; i < 4; ++i) {
      FieldDef f;
      EXPECT_TRUE(field_type_valid(types[i], &f));
      f.name = names[i];
      fields.push_back(f);
    }
    return fields;
  }
  const char* url_ = nullptr;
  PgLink link_;
  std::string schema_;
};

TEST_F(ServerTest, TableLayoutAndMetadataReadBack) {
  ServerTable t{schema_, "GOODS"};
  bool exists = true;
  ASSERT_EQ(pg_table_exists(link_, t, &exists), 0);
  EXPECT_FALSE(exists);
  Schema schema;
  EXPECT_EQ(pg_read_schema(link_, t, &schema), kEngineTableNotFound);
  ASSERT_EQ(pg_create_table(link_, t, goods_fields(), true), 0) << link_.last_error();
  ASSERT_EQ(pg_read_schema(link_, t, &schema), 0) << link_.last_error();
  ASSERT_EQ(schema.fields.size(), 4u);
  EXPECT_EQ(schema.fields[0].name, "\xb4\xfa\xba\xc5");
  EXPECT_EQ(schema.fields[0].width, 8);
  EXPECT_EQ(schema.fields[3].type, "D");
  EXPECT_TRUE(schema.keyed);
  EXPECT_TRUE(schema.hash.empty());
  // The columns are typed.
  PgResult cols;
  ASSERT_EQ(link_.exec("SELECT column_name, data_type FROM information_schema.columns WHERE table_schema = $1 AND "
                       "table_name = 'GOODS' ORDER BY ordinal_position",
                       {PgParam::text(schema_)}, &cols, kEngineFileBusy),
            0);
  ASSERT_EQ(cols.rows(), 5);
  const char* expected[][2] = {
      {"__seq__", "bigint"}, {"f1", "bytea"}, {"f2", "double precision"}, {"f3", "smallint"}, {"f4", "integer"}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(cols.text(i, 0), expected[i][0]);
    EXPECT_EQ(cols.text(i, 1), expected[i][1]);
  }
  // Created again unkeyed: replaced, metadata and all.
  ASSERT_EQ(pg_create_table(link_, t, {goods_fields()[1]}, false), 0);
  ASSERT_EQ(pg_read_schema(link_, t, &schema), 0);
  EXPECT_EQ(schema.fields.size(), 1u);
  EXPECT_FALSE(schema.keyed);
  ASSERT_EQ(pg_drop_table(link_, t), 0);
  ASSERT_EQ(pg_table_exists(link_, t, &exists), 0);
  EXPECT_FALSE(exists);
  EXPECT_EQ(pg_drop_table(link_, t), kEngineTableNotFound);
}

TEST_F(ServerTest, KeyOrderIsByBytesWithOneBlankKeyFirst) {
  ServerTable t{schema_, "GOODS"};
  ASSERT_EQ(pg_create_table(link_, t, goods_fields(), true), 0) << link_.last_error();
  std::string insert = "INSERT INTO " + pg_table_name(t) + " (\"f1\") VALUES ($1)";
  for (const char* key : {"b", "\xb0\xa1", "A", "", "B"})
    ASSERT_EQ(link_.exec(insert, {PgParam::bytes(key)}, nullptr, kEngineTableBusy), 0) << link_.last_error();
  ASSERT_EQ(link_.exec(insert, {PgParam::blank()}, nullptr, kEngineTableBusy), 0);
  EXPECT_EQ(link_.exec(insert, {PgParam::blank()}, nullptr, kEngineTableBusy), kEngineKeyViolation);
  EXPECT_EQ(link_.exec(insert, {PgParam::bytes("A")}, nullptr, kEngineTableBusy), kEngineKeyViolation);
  PgResult r;
  ASSERT_EQ(
      link_.exec("SELECT \"f1\" FROM " + pg_table_name(t) + " ORDER BY \"f1\" NULLS FIRST", {}, &r, kEngineTableBusy),
      0);
  ASSERT_EQ(r.rows(), 6);
  EXPECT_TRUE(r.is_null(0, 0));
  const char* order[] = {"", "A", "B", "b", "\xb0\xa1"};  // an empty value is not blank
  for (int i = 1; i < 6; ++i) {
    std::string bytes;
    ASSERT_TRUE(pg_bytes_of(r.text(i, 0), &bytes));
    EXPECT_EQ(bytes, order[i - 1]);
  }
}

TEST_F(ServerTest, FourDesksUnderRowLocksLoseNoUpdate) {
  ServerTable t{schema_, "STOCK"};
  ASSERT_EQ(pg_create_table(link_, t, goods_fields(), true), 0) << link_.last_error();
  ASSERT_EQ(link_.exec("INSERT INTO " + pg_table_name(t) + " (\"f1\", \"f3\") VALUES ('\\x47303031'::bytea, 0)",
                       kEngineTableBusy),
            0);
  const std::string lock = "SELECT \"f3\" FROM " + pg_table_name(t) + " WHERE \"f1\" = $1 FOR UPDATE";
  const std::string write = "UPDATE " + pg_table_name(t) + " SET \"f3\" = $2 WHERE \"f1\" = $1";
  std::atomic<int> failures{0};
  std::vector<std::thread> desks;
  for (int d = 0; d < 4; ++d)
    desks.emplace_back([&] {
      PgLink desk;
      if (desk.open(url_, 5000) != 0) {
        ++failures;
        return;
      }
      for (int n = 0; n < 50; ++n) {
        PgResult r;
        bool ok = desk.exec("BEGIN", kEngineTableBusy) == 0 &&
                  desk.exec(lock, {PgParam::bytes("G001")}, &r, kEngineTableBusy) == 0 && r.rows() == 1;
        int count = ok ? std::atoi(r.text(0, 0).c_str()) : 0;
        ok = ok && desk.exec(write, {PgParam::bytes("G001"), PgParam::text(std::to_string(count + 1))}, nullptr,
                             kEngineTableBusy) == 0;
        ok = ok && desk.exec("COMMIT", kEngineTableBusy) == 0;
        if (!ok) {
          ++failures;
          desk.exec("ROLLBACK", kEngineTableBusy);
        }
      }
    });
  for (auto& d : desks) d.join();
  EXPECT_EQ(failures.load(), 0);
  PgResult r;
  ASSERT_EQ(link_.exec("SELECT \"f3\" FROM " + pg_table_name(t), {}, &r, kEngineTableBusy), 0);
  ASSERT_EQ(r.rows(), 1);
  EXPECT_EQ(r.text(0, 0), "200");

  // A desk that holds the row too long: the other gets the busy code within
  // its lock timeout, and nothing of its work is stored.
  PgLink holder, waiter;
  ASSERT_EQ(holder.open(url_, 200), 0);
  ASSERT_EQ(waiter.open(url_, 200), 0);
  PgResult held;
  ASSERT_EQ(holder.exec("BEGIN", kEngineTableBusy), 0);
  ASSERT_EQ(holder.exec(lock, {PgParam::bytes("G001")}, &held, kEngineTableBusy), 0);
  ASSERT_EQ(waiter.exec("BEGIN", kEngineTableBusy), 0);
  auto start = std::chrono::steady_clock::now();
  PgResult waited;
  EXPECT_EQ(waiter.exec(lock, {PgParam::bytes("G001")}, &waited, kEngineTableBusy), kEngineTableBusy);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(waiter.exec("ROLLBACK", kEngineTableBusy), 0);
  EXPECT_EQ(holder.exec("COMMIT", kEngineTableBusy), 0);
}

FieldValue alpha(std::string bytes) { return FieldValue{false, 0, 0, std::move(bytes)}; }
FieldValue number(double v) { return FieldValue{false, 0, v, ""}; }
FieldValue integer(int64_t v) { return FieldValue{false, v, 0, ""}; }

TEST_F(ServerTest, ValuesReadBackExactlyInRecordOrder) {
  const FieldValue blank;
  // Code A8, Price N, Count S, Day D; unkeyed, so in insertion order.
  const std::vector<std::vector<FieldValue>> records = {
      {alpha("ZZZZZZZZ"), number(0.1), integer(32767), integer(1)},
      {alpha(""), number(-0.0), integer(-32767), integer(kEngineLastDay)},
      {blank, blank, blank, blank},
      {alpha(std::string("\xb9\xa4\xd7\xca\x00\x01", 6)), number(5e-324), integer(0), integer(730120)},
      {alpha("A"), number(1.7976931348623157e308), integer(-1), blank},
      {alpha("B"), number(-std::numeric_limits<double>::infinity()), blank, integer(2)},
      {alpha("C"), number(123456789.12345678), integer(12), integer(3)},
  };
  ServerTable t{schema_, "MOVES"};
  ASSERT_EQ(pg_create_table(link_, t, goods_fields(), false), 0) << link_.last_error();
  Schema schema;
  ASSERT_EQ(pg_read_schema(link_, t, &schema), 0);
  for (const auto& rec : records) ASSERT_EQ(pg_append_record(link_, t, schema, rec), 0) << link_.last_error();
  // An alpha value longer than its field is refused by the server, not cut.
  EXPECT_NE(pg_append_record(link_, t, schema, {alpha("123456789"), blank, blank, blank}), 0);
  std::vector<std::vector<FieldValue>> back;
  ASSERT_EQ(pg_read_records(link_, t, schema, &back), 0);
  ASSERT_EQ(back.size(), records.size());
  for (size_t r = 0; r < records.size(); ++r)
    for (size_t f = 0; f < 4; ++f) {
      SCOPED_TRACE(testing::Message() << "record " << r << " field " << f);
      const FieldValue& want = records[r][f];
      const FieldValue& got = back[r][f];
      ASSERT_EQ(got.blank, want.blank);
      if (want.blank) continue;
      EXPECT_EQ(got.bytes, want.bytes);
      EXPECT_EQ(got.integer, want.integer);
      if (f == 1) {
        EXPECT_EQ(got.real, want.real);
        EXPECT_EQ(std::signbit(got.real), std::signbit(want.real));
      }
    }
}

TEST_F(ServerTest, ProtectedTableKeepsOnlySaltAndHash) {
  ServerTable t{schema_, "USERS"};
  EXPECT_EQ(pg_protect_table(link_, t, "s3cretpw"), kEngineTableNotFound);
  ASSERT_EQ(pg_create_table(link_, t, goods_fields(), true), 0);
  ASSERT_EQ(pg_protect_table(link_, t, "s3cretpw"), 0);
  Schema schema;
  ASSERT_EQ(pg_read_schema(link_, t, &schema), 0);
  EXPECT_EQ(schema.salt.size(), 16u);
  EXPECT_EQ(schema.hash, password_hash(schema.salt, "s3cretpw"));
  // Nothing on the server holds the password itself.
  PgResult r;
  ASSERT_EQ(
      link_.exec("SELECT count(*) FROM " + quote_identifier(schema_) +
                     ".\"__meta__\" WHERE position('s3cretpw'::bytea in coalesce(salt, '') || coalesce(hash, '')) > 0",
                 {}, &r, kEngineFileBusy),
      0);
  EXPECT_EQ(r.text(0, 0), "0");
  ASSERT_EQ(engine_init(), 0);
  EXPECT_EQ(check_password(schema), kEngineNoAccess);
  ASSERT_EQ(password_add("other"), 0);
  EXPECT_EQ(check_password(schema), kEngineNoAccess);
  ASSERT_EQ(password_add("s3cretpw"), 0);
  EXPECT_EQ(check_password(schema), 0);
  engine_exit();
  // Protected again: a new salt.
  std::string old_salt = schema.salt;
  ASSERT_EQ(pg_protect_table(link_, t, "s3cretpw"), 0);
  ASSERT_EQ(pg_read_schema(link_, t, &schema), 0);
  EXPECT_NE(schema.salt, old_salt);
}

// The records of a table file as the engine walks them (fields A8 N S D).
short walk_table(const std::string& name, std::vector<std::vector<FieldValue>>* walk) {
  TableHandle table = 0;
  RecordHandle rec = 0;
  short rc = table_open(name.c_str(), &table, 0, 0);
  if (rc) return rc;
  rc = recbuf_open(table, &rec);
  for (rc = rc ? rc : record_first(table); rc == 0; rc = record_next(table)) {
    if ((rc = record_get(table, rec)) != 0) break;
    auto& r = walk->emplace_back(4);
    short blank = 0;
    char text[16] = {};
    double price = 0;
    short count = 0;
    DateValue day = 0;
    if (field_is_blank(rec, 1, &blank) || get_alpha(rec, 1, sizeof text, text) || get_double(rec, 2, &price) ||
        get_short(rec, 3, &count) || get_date(rec, 4, &day))
      return kEngineTableCorrupt;
    r[0] = blank ? FieldValue{} : alpha(text);
    r[1] = number(price);
    r[2] = count == kEngineBlankShort ? FieldValue{} : integer(count);
    r[3] = integer(day);
  }
  table_close(table);
  return rc == kEngineEndOfTable ? 0 : rc;
}

TEST_F(ServerTest, MigratedTableMatchesTheEngineWalkOfItsFile) {
  char tmpl[] = "/tmp/migrate-test-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string file = std::string(tmpl) + "/GOODS";
  ASSERT_EQ(engine_init(), 0);
  const char* names[] = {"\xb4\xfa\xba\xc5", "Price", "Count", "Day"};
  const char* types[] = {"A8", "N", "S", "D"};
  ASSERT_EQ(table_create_keyed(file.c_str(), 4, names, types, 1), 0);
  TableHandle table = 0;
  RecordHandle rec = 0;
  ASSERT_EQ(table_open(file.c_str(), &table, 0, 0), 0);
  ASSERT_EQ(recbuf_open(table, &rec), 0);
  const char* keys[] = {"b", "\xb0\xa1", "A", "", nullptr, "B"};
  short n = 0;
  for (const char* key : keys) {
    ASSERT_EQ(recbuf_empty(rec), 0);
    if (key) {
      ASSERT_EQ(put_alpha(rec, 1, key), 0);
    }
    ASSERT_EQ(put_double(rec, 2, 1.5 * n), 0);
    if (n % 2) {
      ASSERT_EQ(put_short(rec, 3, n), 0);
    }
    ASSERT_EQ(put_date(rec, 4, 730000 + n), 0);
    ASSERT_EQ(record_append(table, rec), 0);
    ++n;
  }
  ASSERT_EQ(table_close(table), 0);
  // The engine's own walk of the file: the order and values the server must show.
  std::vector<std::vector<FieldValue>> walk;
  ASSERT_EQ(walk_table(file, &walk), 0);
  ASSERT_EQ(walk.size(), 6u);
  ASSERT_EQ(table_protect(file.c_str(), "s3cretpw"), 0);

  ServerTable t{schema_, "GOODS"};
  size_t records = 0;
  ASSERT_EQ(pg_migrate_table(file + ".DB", link_, t, false, &records), 0) << link_.last_error();
  EXPECT_EQ(records, 6u);
  Schema schema;
  ASSERT_EQ(pg_read_schema(link_, t, &schema), 0);
  EXPECT_TRUE(schema.keyed);
  EXPECT_EQ(schema.fields[0].name, names[0]);
  EXPECT_EQ(schema.hash, password_hash(schema.salt, "s3cretpw"));  // still protected, same password
  std::vector<std::vector<FieldValue>> back;
  ASSERT_EQ(pg_read_records(link_, t, schema, &back), 0);
  ASSERT_EQ(back.size(), walk.size());
  for (size_t r = 0; r < walk.size(); ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(back[r][0].blank, walk[r][0].blank);
    EXPECT_EQ(back[r][0].bytes, walk[r][0].bytes);
    EXPECT_EQ(back[r][1].real, walk[r][1].real);
    EXPECT_EQ(back[r][2].blank, walk[r][2].blank);
    EXPECT_EQ(back[r][2].integer, walk[r][2].integer);
    EXPECT_EQ(back[r][3].integer, walk[r][3].integer);
  }
  // A table already on the server is kept unless replacing was asked for.
  EXPECT_EQ(pg_migrate_table(file + ".DB", link_, t, false, &records), kEngineTableOpen);
  EXPECT_EQ(pg_migrate_table(file + ".DB", link_, t, true, &records), 0);
  EXPECT_EQ(pg_migrate_table(std::string(tmpl) + "/NONE.DB", link_, t, true, &records), kEngineTableNotFound);

  // Carried back to a floppy: the same records in the same order, still protected.
  std::filesystem::create_directories(std::string(tmpl) + "/floppy");
  dos_map_drive('A', (std::string(tmpl) + "/floppy/").c_str());
  ASSERT_EQ(pg_copy_to_file(link_, t, "A:\\OUT9703", &records), 0) << link_.last_error();
  EXPECT_EQ(records, 6u);
  std::vector<std::string> left;  // nothing of the build beside the copy
  for (const auto& e : std::filesystem::directory_iterator(std::string(tmpl) + "/floppy"))
    left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"OUT9703.DB"});
  std::vector<std::vector<FieldValue>> copied;
  EXPECT_EQ(walk_table(std::string(tmpl) + "/floppy/OUT9703", &copied), kEngineNoAccess);
  ASSERT_EQ(password_add("s3cretpw"), 0);
  ASSERT_EQ(walk_table(std::string(tmpl) + "/floppy/OUT9703", &copied), 0);
  ASSERT_EQ(copied.size(), walk.size());
  for (size_t r = 0; r < walk.size(); ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(copied[r][0].blank, walk[r][0].blank);
    EXPECT_EQ(copied[r][0].bytes, walk[r][0].bytes);
    EXPECT_EQ(copied[r][1].real, walk[r][1].real);
    EXPECT_EQ(copied[r][2].integer, walk[r][2].integer);
    EXPECT_EQ(copied[r][3].integer, walk[r][3].integer);
  }
  // A target this program has open is refused and kept.
  TableHandle held = 0;
  ASSERT_EQ(table_open((std::string(tmpl) + "/floppy/OUT9703").c_str(), &held, 0, 0), 0);
  EXPECT_EQ(pg_copy_to_file(link_, t, "A:\\OUT9703", &records), kEngineTableOpen);
  EXPECT_EQ(table_close(held), 0);
  EXPECT_EQ(pg_copy_to_file(link_, t, "A:\\NODIR\\OUT9703", &records), kEngineDirNotFound);
  dos_clear_drive_map();
  engine_exit();
  std::filesystem::remove_all(tmpl);
}

// The server drops a desk's connection (as when it restarts): the call that
// meets it gives the hardware code, a transaction under way stores nothing and
// none of its later statements runs on its own, and the desk goes on after.
TEST_F(ServerTest, LostConnectionStoresNothingAndTheDeskGoesOn) {
  ServerTable t{schema_, "MOVES"};
  ASSERT_EQ(pg_create_table(link_, t, goods_fields(), false), 0);
  PgLink desk;
  ASSERT_EQ(desk.open(url_, 1000), 0);
  auto drop = [&] {
    PgResult pid;
    ASSERT_EQ(desk.exec("SELECT pg_backend_pid()", {}, &pid, kEngineTableBusy), 0);
    ASSERT_EQ(
        link_.exec("SELECT pg_terminate_backend($1::int)", {PgParam::text(pid.text(0, 0))}, nullptr, kEngineTableBusy),
        0);
  };
  const std::string insert = "INSERT INTO " + pg_table_name(t) + " (\"f1\") VALUES ('\\x41'::bytea)";
  const std::string count = "SELECT count(*) FROM " + pg_table_name(t);
  ASSERT_EQ(desk.exec("BEGIN", kEngineTableBusy), 0);
  ASSERT_EQ(desk.exec(insert, kEngineTableBusy), 0);
  drop();
  EXPECT_EQ(desk.exec(insert, kEngineTableBusy), kEngineHardwareError);
  EXPECT_EQ(desk.exec(insert, kEngineTableBusy), kEngineHardwareError);  // not on a new connection by itself
  EXPECT_EQ(desk.exec("COMMIT", kEngineTableBusy), kEngineHardwareError);
  PgResult r;
  ASSERT_EQ(desk.exec(count, {}, &r, kEngineTableBusy), 0) << desk.last_error();
  EXPECT_EQ(r.text(0, 0), "0");
  // Outside a transaction: the one call fails, the next works, with the
  // session's lock timeout set again.
  drop();
  EXPECT_EQ(desk.exec(count, {}, &r, kEngineTableBusy), kEngineHardwareError);
  ASSERT_EQ(desk.exec("SHOW lock_timeout", {}, &r, kEngineTableBusy), 0);
  EXPECT_EQ(r.text(0, 0), "1s");
  ASSERT_EQ(desk.exec(insert, kEngineTableBusy), 0);
  ASSERT_EQ(link_.exec(count, {}, &r, kEngineTableBusy), 0);
  EXPECT_EQ(r.text(0, 0), "1");
}

}  // namespace
