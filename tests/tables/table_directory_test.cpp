#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/dos/settings.h"
#include "platform/engine/engine.h"
#include "screen/key_source.h"
#include "tables/engch.h"
#include "tables/table_directory.h"
#include "tables/table_schema.h"
#include "tests/support/fixture.h"
#include "tests/support/screen_text.h"

#include <fstream>

namespace {

std::string g_first_line;

int g_boxes = 0;
void count_boxes(uint64_t, uint32_t wait) {
  if (wait != kKeyPauseMs) return;
  if (++g_boxes == 1) g_first_line = screen_text(160 + 8 + 16, 306 + 8 + 18, 40, 12);
}

class TableDirectoryTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    settings_clear();
    reset_table_directory();
    ASSERT_EQ(0, engine_init());
  }
  void TearDown() override {
    engine_exit();
    ScreenTest::TearDown();
  }
  // CONFIG with field 2 of records 3, 4 and 5 holding the three directories.
  void make_config(const char* system, const char* code, const char* data) {
    const char* names[] = {"CFGITEM", "CFGVALUE"};
    const char* types[] = {"A16", "A24"};
    ASSERT_EQ(0, table_create("CONFIG", 2, names, types));
    TableHandle t;
    RecordHandle r;
    ASSERT_EQ(0, table_open("CONFIG", &t, 0, 0));
    ASSERT_EQ(0, recbuf_open(t, &r));
    const char* values[] = {"suite", "1.0", system, code, data};
    for (const char* v : values) {
      ASSERT_EQ(0, put_alpha(r, 1, "item"));
      ASSERT_EQ(0, put_alpha(r, 2, v));
      ASSERT_EQ(0, record_append(t, r));
    }
    recbuf_close(r);
    table_close(t);
  }
};

TEST_F(TableDirectoryTest, MissingConfigGivesOneErrorBoxAndLeavesTheNames) {
  script_keys({'x', 'y'});
  g_boxes = 0;
  clock_set_wait_hook(count_boxes);
  load_configuration();
  clock_set_wait_hook(nullptr);
  EXPECT_EQ(1, g_boxes);
  EXPECT_STREQ("3STORE", table_name(kStore));
  EXPECT_STREQ("1ENGCH", table_name(kEngch));
}

// A settings file that cannot be read, lacks the seeds or has seeds the tables
// were not protected with: one message at the start, naming the file.
TEST_F(TableDirectoryTest, SettingsFaultIsOneMessageNamingTheFile) {
  struct Case {
    const char* contents;  // null: no file
    const char* first_line;
  };
  const Case cases[] = {
      {nullptr, "读不出设置文件 STOREDOC.INI"},
      {"printer_spool=x\n", "设置文件中缺少口令种子: STOREDOC.INI"},
      {"password_seed_1=wrongseed\npassword_seed_2=wrongseed2\n", "口令种子与数据表不符: STOREDOC.INI"},
  };
  make_config("./", "./", "./");
  const char* names[] = {"FIELDNAME"};
  const char* types[] = {"A24"};
  ASSERT_EQ(0, table_create("ENGCH", 1, names, types));
  ASSERT_EQ(0, table_protect("ENGCH", "the tables' own"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_line);
    std::remove("STOREDOC.INI");
    if (c.contents) std::ofstream("STOREDOC.INI") << c.contents;
    settings_clear();
    reset_table_directory();
    settings_load("STOREDOC.INI");
    script_keys({'x', 'y'});
    g_boxes = 0;
    g_first_line.clear();
    clock_set_wait_hook(count_boxes);
    load_configuration();
    clock_set_wait_hook(nullptr);
    EXPECT_EQ(1, g_boxes);
    EXPECT_EQ(c.first_line, g_first_line.substr(0, std::string(c.first_line).size()));
    EXPECT_STREQ("./STORE", table_name(kStore));  // the directories are read all the same
  }
}

TEST_F(TableDirectoryTest, DirectoriesAreExpandedOnceAndBareNamesStay) {
  const std::string longest = "ABCDEFGHIJKLMNOPQRSTUVW/";  // 24 characters
  ASSERT_EQ(24u, longest.size());
  make_config("SYSTEM/", "CODE/", longest.c_str());
  load_configuration();
  EXPECT_EQ(longest + "INCOSTOR", table_name(kStockIn));  // 32 characters fit the entry
  EXPECT_STREQ("SYSTEM/CHANFLAG", table_name(kChangeFlags));
  EXPECT_STREQ("CODE/NATIZONE", table_name(17));
  for (TableId bare : {kUsers, kOrganize, kTmpTable, kResultTable}) {
    std::string name = table_name(bare);
    EXPECT_EQ(std::string::npos, name.find('/')) << name;
  }
  load_configuration();  // a second run changes nothing: the digits are gone
  EXPECT_EQ(longest + "INCOSTOR", table_name(kStockIn));
}

// ENGCH with three names; a table whose second field ENGCH does not know.
class SchemaTest : public TableDirectoryTest {
 protected:
  void SetUp() override {
    TableDirectoryTest::SetUp();
    make_config("./", "./", "./");
    load_configuration();
    const char* names[] = {"FIELDNAME", "FIELDKIND", "FIELDNUM", "FIELDCODE", "FIELDLABEL"};
    const char* types[] = {"A24", "A1", "S", "A6", "A8"};
    ASSERT_EQ(0, table_create_keyed("ENGCH", 5, names, types, 1));
    TableHandle t;
    RecordHandle r;
    ASSERT_EQ(0, table_open("ENGCH", &t, 0, 0));
    ASSERT_EQ(0, recbuf_open(t, &r));
    struct Row {
      const char* name;
      const char* kind;
      short number;
      const char* code;
      const char* label;
    } rows[] = {
        {"GOODSNO", "G", 0, "ABCE", "商品编号"}, {"PRICE", "X", 3, "JB", "单价"}, {"ZONE", "Z", 17, "", "地区"}};
    for (const Row& row : rows) {
      put_alpha(r, 1, row.name);
      put_alpha(r, 2, row.kind);
      put_short(r, 3, row.number);
      put_alpha(r, 4, row.code);
      put_alpha(r, 5, row.label);
      ASSERT_EQ(0, record_append(t, r));
    }
    recbuf_close(r);
    table_close(t);
    create_table(table_name(kGoods), {"GOODSNO", "PRICEX", "PRICE"}, {"A8", "N", "N"});
  }
  static void create_table(const char* name, std::vector<const char*> names, std::vector<const char*> types) {
    ASSERT_EQ(0, table_create(name, static_cast<short>(names.size()), names.data(), types.data()));
  }
};

TEST_F(SchemaTest, FullReadingFailsOnAnUnknownNameWhileLabelsTakeTheirPrefixMatch) {
  script_keys({'x'});
  TableSchema full(kGoods);
  EXPECT_EQ(1, full.schema_open_full());  // PRICEX is not in ENGCH: error 89 was shown
  EXPECT_TRUE(full.is_open());
  TableSchema labels(kGoods);
  ASSERT_EQ(0, labels.schema_open());
  ASSERT_EQ(3, labels.field_count);
  EXPECT_STREQ("商品编号", labels.fields[0].label);
  EXPECT_STREQ("单价", labels.fields[1].label);  // PRICEX without its X is PRICE
  EXPECT_STREQ("单价", labels.fields[2].label);
  EXPECT_STREQ("N", labels.fields[2].type);
}

TEST_F(SchemaTest, FullReadingOfKnownFieldsAndTypeWidths) {
  create_table(table_name(kStore), {"GOODSNO", "ZONE"}, {"A8", "A4"});
  TableSchema s(kStore);
  ASSERT_EQ(0, s.schema_open_full());
  EXPECT_EQ('G', s.fields[0].kind);
  EXPECT_STREQ("ABCE", s.fields[0].code);
  EXPECT_EQ(17, s.fields[1].number);
  EXPECT_STREQ("地区", s.fields[1].label);
  EXPECT_EQ(0, s.schema_close());
  EXPECT_FALSE(s.is_open());
  EXPECT_EQ(0, type_width("N"));
  EXPECT_EQ(8, type_width("A8"));
  EXPECT_EQ(255, type_width("A255"));
}

TEST_F(SchemaTest, LabelOfANameThatMatchesNothingIsTheLastRecords) {
  create_table(table_name(kStore), {"QQQQ", "W"}, {"N", "N"});
  TableSchema s(kStore);
  ASSERT_EQ(0, s.schema_open());
  EXPECT_STREQ("地区", s.fields[0].label);      // the last ENGCH record (in key order)
  EXPECT_STREQ("商品编号", s.fields[1].label);  // a one-letter name takes the first record's
}

TEST_F(SchemaTest, EntryOfANameIsReadWholeAndAMissingNameIsNotShown) {
  OpenTable engch;
  ASSERT_EQ(0, engch.open(table_name(kEngch)));
  EngchEntry price;
  ASSERT_EQ(0, engch_entry(engch, "PRICE", &price));
  EXPECT_EQ('X', price.kind);
  EXPECT_EQ(3, price.number);
  EXPECT_STREQ("JB", price.code);
  EXPECT_STREQ("单价", price.label);
  EngchEntry missing;
  EXPECT_EQ(89, engch_entry(engch, "PRICEX", &missing));  // the caller shows it, or not
  EXPECT_STREQ("", missing.label);
}

}  // namespace
