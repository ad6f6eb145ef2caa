// The dispatcher without memory for its workers, and the reorganisation of an
// empty stock, in-process on a table of the current directory.
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/engine.h"
#include "screen/key_source.h"
#include "shell/inventory_tables.h"
#include "stock/note_deletion.h"
#include "stock/reorganise.h"
#include "tables/table_directory.h"
#include "tests/support/fixture.h"
#include "tests/support/screen_text.h"

namespace {

class Dispatcher : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    reset_table_directory();
    ASSERT_EQ(0, engine_init());
  }
  void TearDown() override {
    inventory_tables_fail_allocations(false);
    engine_exit();
    ScreenTest::TearDown();
  }
  // STORE as "3STORE" in the current directory (the names are not expanded here).
  void create_store(int fields = 22) {
    std::vector<const char*> names, types;
    static const char* const kNames[22] = {"GOODSNO", "GOODNAME", "GOODSPEC", "GOODAREA", "GOODUNIT", "MAKER",
                                           "PRICE",   "STOREPLC", "MAXNUM",   "MINNUM",   "MONSALE",  "YEARBEG",
                                           "QUARBEG", "MONTHBEG", "YEARIN",   "YEAROUT",  "QUARIN",   "QUAROUT",
                                           "MONTHIN", "MONTHOUT", "STOCKNUM", "STOCKSUM"};
    for (int i = 0; i < fields; ++i) {
      names.push_back(kNames[i]);
      types.push_back(i < 6 ? "A24" : i == 7 ? "A16" : "N");
    }
    ASSERT_EQ(0, table_create_keyed(table_name(kStore), static_cast<short>(fields), names.data(), types.data(), 1));
  }
};

TEST_F(Dispatcher, WorkerWithoutMemoryShowsError140AndRunsNothing) {
  inventory_tables_fail_allocations(true);
  InventoryTables tables;
  using Operation = int16_t (InventoryTables::*)();
  for (Operation op :
       {&InventoryTables::stock_in_entry, &InventoryTables::stock_out_entry, &InventoryTables::loss_entry,
        &InventoryTables::loss_modify, &InventoryTables::stock_in_deletion, &InventoryTables::stock_out_deletion,
        &InventoryTables::loss_deletion, &InventoryTables::settings, &InventoryTables::stock_in_single_query,
        &InventoryTables::stock_out_single_query, &InventoryTables::store_single_query,
        &InventoryTables::loss_single_query}) {
    script_keys({kKeyEnter});
    EXPECT_EQ(1, (tables.*op)());
    EXPECT_EQ(2u, key_script_position());  // the error box took its key
  }
  using NoteOperation = int16_t (InventoryTables::*)(TableId);
  for (NoteOperation op : {&InventoryTables::backup, &InventoryTables::restore, &InventoryTables::clearing}) {
    for (TableId notes : {tables.stock_in, tables.stock_out}) {
      script_keys({kKeyEnter});
      EXPECT_EQ(1, (tables.*op)(notes));
      EXPECT_EQ(2u, key_script_position());
    }
  }
}

TEST_F(Dispatcher, EmptyStockIsReorganisedWithoutAWord) {
  create_store();
  script_keys({kKeyEnter});
  for (int16_t period : {kMonthly, kQuarterly, kYearly}) EXPECT_EQ(0, reorganise(kStore, period));
  EXPECT_EQ(0u, key_script_position());  // no error box, no question
}

// A STORE without its movement fields cannot be reorganised: the first failed
// write is shown once, the record is left as it was and the run reports failure.
TEST_F(Dispatcher, StoreLackingTheStockFieldsIsReportedNotPassedOver) {
  create_store(14);
  TableHandle t;
  RecordHandle r;
  ASSERT_EQ(0, table_open(table_name(kStore), &t, 0, 0));
  ASSERT_EQ(0, recbuf_open(t, &r));
  ASSERT_EQ(0, put_alpha(r, 1, "JD0007"));
  ASSERT_EQ(0, put_double(r, 12, 5));
  ASSERT_EQ(0, record_append(t, r));
  ASSERT_EQ(0, table_close(t));
  script_keys({kKeyEnter, kKeyEnter});
  EXPECT_EQ(1, reorganise(kStore, kYearly));
  EXPECT_EQ(2u, key_script_position());  // one error box
  ASSERT_EQ(0, table_open(table_name(kStore), &t, 0, 0));
  ASSERT_EQ(0, recbuf_open(t, &r));
  ASSERT_EQ(0, record_get(t, r));
  double opening = 0;
  ASSERT_EQ(0, get_double(r, 12, &opening));
  EXPECT_EQ(5, opening);
  table_close(t);
}

TEST_F(Dispatcher, MissingStockIsReportedOnce) {
  script_keys({kKeyEnter, kKeyEnter});
  EXPECT_EQ(1, reorganise(kStore, kMonthly));
  EXPECT_EQ(2u, key_script_position());
}

// The mode byte comes first and may be 0 (a loss); the pick list's columns follow
// it in every mode.
TEST_F(Dispatcher, DeletionTakesTheModeAndTheColumnsOfItsControlText) {
  struct Case {
    TableId table;
    char control[8];
    NoteDeletion::DeletionMode mode;
    const char* columns;
  };
  for (const Case& c :
       {Case{kLoss, {0, 1, 2, 3, 4, 7, 8, 0}, NoteDeletion::DeletionMode::kLossRecord, "\1\2\3\4\7\10"},
        Case{kStockIn, {1, 1, 3, 4, 5, 6, 9, 0}, NoteDeletion::DeletionMode::kStockInNote, "\1\3\4\5\6\11"},
        Case{kStockOut, {2, 1, 3, 4, 5, 6, 9, 0}, NoteDeletion::DeletionMode::kStockOutNote, "\1\3\4\5\6\11"}}) {
    NoteDeletion deletion(c.table, c.control);
    EXPECT_EQ(c.mode, deletion.mode);
    EXPECT_STREQ(c.columns, deletion.columns);
    EXPECT_STREQ(table_name(c.table), deletion.table);
  }
}

}  // namespace
