// Tables as files: names with directories and drives, create, exists, copy,
// empty, delete, counts and the structure questions.
#include <unistd.h>

#include <fstream>

#include "platform/dos/dos.h"
#include "platform/engine/file/file_table.h"
#include "tests/engine/engine_fixture.h"

namespace fs = std::filesystem;

// Only the table's own name is folded to upper case; the directory part keeps its case, so
// data/goods becomes data/GOODS.DB.
TEST_F(FileEngineTest, NamesMapToUpperCaseFilesInTheirDirectory) {
  fs::create_directory(dir_ + "/data");
  make_table("data/goods", false);
  EXPECT_TRUE(fs::exists(dir_ + "/data/GOODS.DB"));
  short flag = 0;
  ASSERT_EQ(table_exists(name("data/GOODS").c_str(), &flag), 0);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(table_exists(name("data/Goods").c_str(), &flag), 0);
  EXPECT_EQ(flag, 1);
  // A well-formed name without a table is no error here: the call returns 0 and sets the flag to
  // 0, which still held 1 from the call before.
  ASSERT_EQ(table_exists(name("GOODS").c_str(), &flag), 0);
  EXPECT_EQ(flag, 0);

  // A DOS-style name through the drive map.
  dos_map_drive('A', (dir_ + "/data/").c_str());
  ASSERT_EQ(table_exists("A:\\GOODS", &flag), 0);
  EXPECT_EQ(flag, 1);
  // Drive letter and name are taken in either case: a:\goods opens the same data/GOODS.DB as
  // A:\GOODS.
  TableHandle t;
  EXPECT_EQ(table_open("a:\\goods", &t, 0, 0), 0);
  // The drive map is set by calls of its own rather than through a table, so it is cleared as soon
  // as the drive names are done with.
  dos_clear_drive_map();

  // A malformed name is told apart from an absent table, even by the existence question. Refused
  // are an empty name, an extension, a space, a path that ends without a name, wildcards, and a
  // colon after two letters.
  for (const char* bad : {"", "GOODS.DB", "A B", "x/", "G*", "G?", "AB:C", "../"}) {
    EXPECT_EQ(table_exists(bad, &flag), kEngineBadTableName) << bad;
    EXPECT_EQ(table_open(bad, &t, 0, 0), kEngineBadTableName) << bad;
  }
  EXPECT_EQ(table_exists(nullptr, &flag), kEngineBadTableName);
  // Opening, unlike asking, reports an absent table as an error; a missing directory has yet
  // another code.
  EXPECT_EQ(table_open(name("NOSUCH").c_str(), &t, 0, 0), kEngineTableNotFound);
  const char* names[] = {"F"};
  const char* types[] = {"A1"};
  EXPECT_EQ(table_create(name("nodir/T").c_str(), 1, names, types), kEngineDirNotFound);
}

TEST_F(FileEngineTest, CreateChecksFieldsAndTypes) {
  struct Case {
    const char* what;
    short count;
    std::vector<const char*> names, types;
    // Handed on as the last argument: 0 and 1 are accepted here, while 2 is refused although that
    // table has two fields.
    short key;
    short code;
  } cases[] = {
      {"all types", 5, {"a", "n", "m", "s", "d"}, {"A255", "N", "$", "S", "D"}, 1, 0},
      {"no fields", 0, {}, {}, 0, kEngineOutOfRange},
      {"A0", 1, {"a"}, {"A0"}, 0, kEngineInvalidArgument},
      {"A256", 1, {"a"}, {"A256"}, 0, kEngineInvalidArgument},
      {"A07", 1, {"a"}, {"A07"}, 0, kEngineInvalidArgument},
      {"X", 1, {"a"}, {"X"}, 0, kEngineInvalidArgument},
      {"same names", 2, {"Code", "CODE"}, {"A1", "N"}, 0, kEngineBadFieldName},
      {"empty name", 1, {""}, {"N"}, 0, kEngineBadFieldName},
      {"long name", 1, {"abcdefghijklmnopqrstuvwxy"}, {"N"}, 0, kEngineBadFieldName},
      {"reserved name", 1, {"__SEQ__"}, {"N"}, 0, kEngineBadFieldName},
      {"quote in name", 1, {"a\"b"}, {"N"}, 0, 0},
      {"key fields 2", 2, {"a", "b"}, {"N", "N"}, 2, kEngineInvalidArgument},
  };
  for (const auto& c : cases) {
    // Each case creates the same SHAPE, so the order of the rows matters: every success replaces
    // the table before it, and what remains at the end comes from the last row with code 0.
    EXPECT_EQ(table_create_keyed(name("SHAPE").c_str(), c.count, c.names.data(), c.types.data(), c.key), c.code)
        << c.what;
  }
  TableHandle t;
  // The refused "key fields 2" case ran after it, so finding this table also shows that a refused
  // create leaves the existing one alone.
  ASSERT_EQ(table_open(name("SHAPE").c_str(), &t, 0, 0), 0);  // the "quote in name" table
  char buf[32];
  ASSERT_EQ(field_name(t, 1, sizeof buf, buf), 0);
  EXPECT_STREQ(buf, "a\"b");
}

TEST_F(FileEngineTest, CountsNamesAndTypes) {
  const char* names[] = {"Goods number", "Price", "Amount", "Count", "Day"};
  const char* types[] = {"A255", "N", "$", "S", "D"};
  ASSERT_EQ(table_create(name("STRUCT").c_str(), 5, names, types), 0);
  TableHandle t;
  ASSERT_EQ(table_open(name("STRUCT").c_str(), &t, 0, 0), 0);
  short fields = 0;
  ASSERT_EQ(table_field_count(t, &fields), 0);
  EXPECT_EQ(fields, 5);
  // Field handles count from 1, the arrays from 0, hence f - 1.
  for (FieldHandle f = 1; f <= 5; ++f) {
    // The longest type, "A255", takes four characters and the terminator, which just fills ty.
    char n[25], ty[5];
    ASSERT_EQ(field_name(t, f, sizeof n, n), 0);
    ASSERT_EQ(field_type(t, f, sizeof ty, ty), 0);
    EXPECT_STREQ(n, names[f - 1]);
    EXPECT_STREQ(ty, types[f - 1]);
  }
  char small[4];
  // Four bytes cannot hold "A255" with its terminator. A type is refused, not cut, since "A25"
  // would read as a different valid type; a name is cut to what fits, here three characters and
  // the terminator.
  EXPECT_EQ(field_type(t, 1, sizeof small, small), kEngineBufferTooSmall);
  ASSERT_EQ(field_name(t, 1, sizeof small, small), 0);
  EXPECT_STREQ(small, "Goo");
  EXPECT_EQ(field_name(t, 6, sizeof small, small), kEngineBadFieldHandle);
  EXPECT_EQ(table_field_count(t + 1, &fields), kEngineBadTableHandle);
  RecordHandle r;
  ASSERT_EQ(recbuf_open(t, &r), 0);
  // One untouched record buffer is appended seven times; the table has no key, so equal records
  // all count.
  for (int i = 0; i < 7; ++i) ASSERT_EQ(record_append(t, r), 0);
  RecordNumber count = 0;
  ASSERT_EQ(table_record_count(t, &count), 0);
  EXPECT_EQ(count, 7);
  ASSERT_EQ(table_close(t), 0);
  // Field 4 is of type S and would take a short, so the code can only come from the record handle.
  EXPECT_EQ(put_short(r, 4, 1), kEngineBadRecordHandle);  // closed with its table
  EXPECT_EQ(table_close(t), kEngineBadTableHandle);
}

TEST_F(FileEngineTest, CopyIntoAnotherDirectoryEmptyAndDelete) {
  fs::create_directory(dir_ + "/backup");
  TableHandle t;
  RecordHandle r;
  ASSERT_NO_FATAL_FAILURE(make_filled("STOCK", true, {"C", "A", "B"}, &t, &r));

  // The source may stay open; the copy is complete and in key order.
  ASSERT_EQ(table_copy(name("STOCK").c_str(), name("backup/STOCK").c_str()), 0);
  TableHandle c;
  RecordHandle rc;
  open("backup/STOCK", &c, &rc);
  EXPECT_EQ(codes(c, rc), (std::vector<std::string>{"A", "B", "C"}));
  // A second "A" is refused, which shows that the key was copied along with the records.
  EXPECT_EQ(append_code(c, rc, "A"), kEngineKeyViolation);  // still keyed

  // Nothing is done to a table that is open.
  EXPECT_EQ(table_copy(name("STOCK").c_str(), name("backup/STOCK").c_str()), kEngineTableOpen);
  // The handle c is what holds the copy open; it must be closed before the next copy can replace
  // the file.
  EXPECT_EQ(table_empty(name("backup/STOCK").c_str()), kEngineTableOpen);
  EXPECT_EQ(table_delete(name("backup/STOCK").c_str()), kEngineTableOpen);
  const char* names[] = {"F"};
  const char* types[] = {"A1"};
  EXPECT_EQ(table_create(name("backup/STOCK").c_str(), 1, names, types), kEngineTableOpen);
  ASSERT_EQ(table_close(c), 0);

  // Copy over an existing table replaces it, companions included.
  ASSERT_EQ(append_code(t, r, "D"), 0);
  ASSERT_EQ(table_copy(name("STOCK").c_str(), name("backup/STOCK").c_str()), 0);
  // The "D" was appended after the first copy, so seeing it proves that the old contents were
  // replaced.
  open("backup/STOCK", &c, &rc);
  EXPECT_EQ(codes(c, rc), (std::vector<std::string>{"A", "B", "C", "D"}));
  ASSERT_EQ(table_close(c), 0);
  EXPECT_FALSE(fs::exists(dir_ + "/backup/STOCK.DB.new"));

  // Emptying removes the records but keeps the structure: no records, still four fields. Both
  // results start from values the calls must overwrite.
  ASSERT_EQ(table_empty(name("backup/STOCK").c_str()), 0);
  open("backup/STOCK", &c, &rc);
  RecordNumber n = -1;
  ASSERT_EQ(table_record_count(c, &n), 0);
  EXPECT_EQ(n, 0);
  short fields = 0;
  ASSERT_EQ(table_field_count(c, &fields), 0);
  EXPECT_EQ(fields, 4);
  ASSERT_EQ(table_close(c), 0);

  ASSERT_EQ(table_delete(name("backup/STOCK").c_str()), 0);
  short flag = 1;
  ASSERT_EQ(table_exists(name("backup/STOCK").c_str(), &flag), 0);
  EXPECT_EQ(flag, 0);
  // The write-ahead log and its shared-memory file go too, so that neither lies beside a later
  // table of the same name.
  for (const char* f : {"STOCK.DB", "STOCK.DB-wal", "STOCK.DB-shm"})
    EXPECT_FALSE(fs::exists(dir_ + "/backup/" + f)) << f;
  EXPECT_EQ(table_delete(name("backup/STOCK").c_str()), kEngineTableNotFound);
  EXPECT_EQ(table_empty(name("backup/STOCK").c_str()), kEngineTableNotFound);
  EXPECT_EQ(table_copy(name("backup/STOCK").c_str(), name("X").c_str()), kEngineTableNotFound);
  EXPECT_EQ(table_copy(name("STOCK").c_str(), name("nodir/X").c_str()), kEngineDirNotFound);
}

TEST_F(FileEngineTest, CreateReplacesAClosedTable) {
  TableHandle t;
  RecordHandle r;
  ASSERT_NO_FATAL_FAILURE(make_open("AGAIN", false, &t, &r));
  ASSERT_EQ(append_code(t, r, "A"), 0);
  ASSERT_EQ(table_close(t), 0);
  // Creating over the closed table starts it afresh: the "A" stored above is gone and the count is
  // 0.
  make_table("AGAIN", false);
  open("AGAIN", &t, &r);
  RecordNumber n = -1;
  ASSERT_EQ(table_record_count(t, &n), 0);
  EXPECT_EQ(n, 0);
  ASSERT_EQ(append_code(t, r, "B"), 0);
  ASSERT_EQ(table_close(t), 0);

  // A replacement whose new file cannot be moved into place keeps the old table.
  EXPECT_FALSE(replace_table_file(name("GONE.DB.new"), name("AGAIN.DB")));
  // GONE.DB.new was never made, so the move had nothing to put in place; the "B" shows that the
  // old table survived the attempt.
  open("AGAIN", &t, &r);
  EXPECT_EQ(codes(t, r), std::vector<std::string>{"B"});
}

TEST_F(FileEngineTest, EngineMustBeStarted) {
  // The fixture has already started the engine. The refused second start is not counted, so a
  // single exit stops it and the next exit fails.
  ASSERT_EQ(engine_init(), kEngineAlreadyInitialised);
  ASSERT_EQ(engine_exit(), 0);
  TableHandle t;
  short flag;
  EXPECT_EQ(table_open(name("X").c_str(), &t, 0, 0), kEngineNotInitialised);
  EXPECT_EQ(table_exists(name("X").c_str(), &flag), kEngineNotInitialised);
  EXPECT_EQ(engine_exit(), kEngineNotInitialised);
  // Leaves the engine running, as the test found it.
  ASSERT_EQ(engine_init(), 0);
}
