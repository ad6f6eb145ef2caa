// Stock-in and stock-out notes, losses and their deletion, run from the menus on
// a fresh demo installation; the tables are read back afterwards.
#include "tests/e2e/stock_support.h"

namespace {

const char kStoreHeader[] =
    "GOODSNO,GOODNAME,GOODSPEC,GOODAREA,GOODUNIT,MAKER,PRICE,STOREPLC,MAXNUM,MINNUM,MONSALE,YEARBEG,QUARBEG,"
    "MONTHBEG,YEARIN,YEAROUT,QUARIN,QUAROUT,MONTHIN,MONTHOUT,STOCKNUM,STOCKSUM,CHECKDATE,KEEPER,REMARK\n";
const char kShortageHeader[] = "GOODSNO,GOODNAME,GOODSPEC,GOODAREA,PRICE,LACKNUM,LACKSUM,LACKDATE,GOODUNIT,REMARK\n";
const char kStockInHeader[] =
    "INNOTENO,GOODSNO,GOODNAME,GOODSPEC,INPRICE,INNUM,FILLNUM,BOOKDATE,INDATE,INSUM,GOODUNIT,SUPPLIER,PAYWAY,"
    "TAXRATE,HANDLER,CHECKER,REMARK\n";
const char kStockOutHeader[] =
    "OUTNOTENO,GOODSNO,GOODNAME,GOODSPEC,OUTPRICE,OUTNUM,ASKNUM,BOOKDATE,OUTDATE,OUTSUM,GOODUNIT,CLIENT,PAYWAY,"
    "DISCOUNT,SENDWAY,HANDLER,REMARK\n";

// The cutter WJ0016 is in GOODS (price 2.8) but not in the demo stock: each test
// sets it up as it needs. Name and price differ from GOODS so that the refresh shows.
std::string cutter_in_store(double stock) {
  return std::string(kStoreHeader) + u8"WJ0016,旧名,,,,,1,一号库A架,100,8,3,1,2,3,40,41,30,31,20,21," +
         std::to_string(static_cast<int>(stock)) + ",14,,,\n";
}
std::string cutter_shortage(double quantity) {
  return std::string(kShortageHeader) + u8"WJ0016,美工刀,18mm 大号,宁波,2.8," +
         std::to_string(static_cast<int>(quantity)) + u8",11.2,2026-12-01,把,\n";
}

const char kLeave[] = "keys '7' '4'\n";

class StockNotes : public StockRun {
 protected:
  void delete_the_cutter_note(const std::string& keys);
};

TEST_F(StockNotes, StockInCoversTheWholeShortage) {
  import_rows("STORE", cutter_in_store(5));
  import_rows("LACKGOOD", cutter_shortage(4));
  ASSERT_EQ(0, run_keys(note_keys('1', "RK269901", "WJ0016", "3", "10") + kLeave));
  Row store = find("STORE", "WJ0016");
  expect_numbers(
      store, {{"STOCKNUM", 15}, {"STOCKSUM", 45}, {"YEARIN", 50}, {"QUARIN", 40}, {"MONTHIN", 30}, {"YEAROUT", 41}});
  EXPECT_EQ(u8"美工刀", store["GOODNAME"]);  // refreshed from GOODS
  EXPECT_EQ(2.8, number(store, "PRICE"));
  EXPECT_TRUE(find("LACKGOOD", "WJ0016").empty());
  Row note = find("INCOSTOR", "RK269901");
  expect_numbers(note, {{"INNUM", 10}, {"FILLNUM", 4}, {"INSUM", 30}});
  EXPECT_EQ("2026-12-22", note["INDATE"]);
  EXPECT_EQ('1', find("CHANFLAG", u8"库存管理", "SYSTEM")["CHANGEFLAG"].at(8));
}

TEST_F(StockNotes, StockInSmallerThanTheShortageLeavesTheRest) {
  import_rows("STORE", cutter_in_store(5));
  import_rows("LACKGOOD", cutter_shortage(4));
  ASSERT_EQ(0, run_keys(note_keys('1', "RK269901", "WJ0016", "3", "3") + kLeave));
  EXPECT_EQ(8, number(find("STORE", "WJ0016"), "STOCKNUM"));
  Row shortage = find("LACKGOOD", "WJ0016");
  EXPECT_EQ(1, number(shortage, "LACKNUM"));
  EXPECT_EQ(3, number(shortage, "LACKSUM"));
  EXPECT_EQ("2026-12-22", shortage["LACKDATE"]);
  EXPECT_EQ(3, number(find("INCOSTOR", "RK269901"), "FILLNUM"));
}

TEST_F(StockNotes, StockOutLargerThanTheStockBooksTheShortfall) {
  import_rows("STORE", cutter_in_store(5));
  import_rows("LACKGOOD", cutter_shortage(4));
  // "not enough", then "below the lowest limit": one key each.
  ASSERT_EQ(0, run_keys(note_keys('2', "CK269901", "WJ0016", "3", "12") + "keys Enter Enter\n" + kLeave));
  Row store = find("STORE", "WJ0016");
  expect_numbers(
      store, {{"STOCKNUM", 0}, {"STOCKSUM", 0}, {"YEAROUT", 46}, {"QUAROUT", 36}, {"MONTHOUT", 26}, {"YEARIN", 40}});
  Row shortage = find("LACKGOOD", "WJ0016");
  EXPECT_EQ(11, number(shortage, "LACKNUM"));
  EXPECT_EQ(33, number(shortage, "LACKSUM"));
  Row note = find("OUPTSTOR", "CK269901");
  expect_numbers(note, {{"OUTNUM", 5}, {"ASKNUM", 12}, {"OUTSUM", 15}});
}

TEST_F(StockNotes, StockOutOfExactlyTheStockLeavesNoShortage) {
  import_rows("STORE", cutter_in_store(5));
  ASSERT_EQ(0, run_keys(note_keys('2', "CK269901", "WJ0016", "3", "5") + "keys Enter\n" + kLeave));
  EXPECT_EQ(0, number(find("STORE", "WJ0016"), "STOCKNUM"));
  EXPECT_TRUE(find("LACKGOOD", "WJ0016").empty());
  Row note = find("OUPTSTOR", "CK269901");
  EXPECT_EQ(5, number(note, "OUTNUM"));
  EXPECT_EQ(5, number(note, "ASKNUM"));
}

TEST_F(StockNotes, GoodsThatTheStockLacks) {
  // Stock-in: "a new goods", the note is stored, STORE is not touched.
  size_t stock_count = rows("STORE").size();
  ASSERT_EQ(0, run_keys(note_keys('1', "RK269901", "WJ0016", "3", "10") + "keys Enter\n" +
                        note_keys('2', "CK269901", "WJ0016", "3", "6") + "keys 'y'\n" + kLeave));
  EXPECT_EQ(stock_count, rows("STORE").size());
  EXPECT_EQ(0, number(find("INCOSTOR", "RK269901"), "FILLNUM"));
  // Stock-out: asked, and on 'y' the whole quantity is a shortage.
  EXPECT_EQ(6, number(find("LACKGOOD", "WJ0016"), "LACKNUM"));
  EXPECT_EQ(6, number(find("OUPTSTOR", "CK269901"), "OUTNUM"));
}

TEST_F(StockNotes, DuplicateNoteNumberIsRefusedAndEditingGoesOn) {
  Row before = find("INCOSTOR", "RK260001");
  size_t count = rows("INCOSTOR").size();
  // Duplicate window, then Esc and 'n' leave without storing.
  ASSERT_EQ(0, run_keys("keys '1' '1'\ntype RK260001\nkeys Esc 'y' Enter Esc 'n'\n" + std::string(kLeave)));
  EXPECT_EQ(count, rows("INCOSTOR").size());
  EXPECT_EQ(before, find("INCOSTOR", "RK260001"));
}

TEST_F(StockNotes, LossEntryChangesNeitherStockNorShortages) {
  import_rows("STORE", cutter_in_store(5));
  import_rows("LACKGOOD", cutter_shortage(4));
  std::vector<Row> store = rows("STORE"), shortages = rows("LACKGOOD");
  ASSERT_EQ(0, run_keys("keys '6' '1'\ntype SS269901\nkeys Down\ntype WJ0016\nkeys Down\ntype 2\nkeys Esc 'y'\n" +
                        std::string(kLeave)));
  EXPECT_EQ(store, rows("STORE"));
  EXPECT_EQ(shortages, rows("LACKGOOD"));
  Row loss = find("LOSTSTOR", "SS269901");
  EXPECT_EQ(2, number(loss, "LOSTNUM"));
  EXPECT_EQ(2.8, number(loss, "PRICE"));
}

TEST_F(StockNotes, ChangedLossIsRewrittenInPlaceAndMarked) {
  std::vector<Row> before = rows("LOSTSTOR");
  size_t at = 0;
  while (at < before.size() && before[at]["#key"] != "SS260011") ++at;
  ASSERT_LT(at, before.size());
  ASSERT_EQ(0, run_keys("keys '6' '2'\ntype SS260011\nkeys Enter Down Down Del '9' Esc 'y'\n" + std::string(kLeave)));
  std::vector<Row> after = rows("LOSTSTOR");
  ASSERT_EQ(before.size(), after.size());
  EXPECT_EQ("SS260011", after[at]["#key"]);
  EXPECT_EQ(9, number(after[at], "LOSTNUM"));
  EXPECT_EQ(135, number(after[at], "LOSTSUM"));
  for (size_t i = 0; i < before.size(); ++i) {
    if (i != at) {
      EXPECT_EQ(before[i], after[i]);
    }
  }
  for (const Row& flags : rows("CHANFLAG", "SYSTEM")) EXPECT_EQ('1', flags.at("CHANGEFLAG").at(11));
}

// The cutter with stock 15 and its stock-in note RK269901 of 10, which covered
// a shortage of 4; deleting the note (keys) takes all of it back.
void StockNotes::delete_the_cutter_note(const std::string& keys) {
  import_rows("STORE", cutter_in_store(15));
  import_rows("INCOSTOR", std::string(kStockInHeader) +
                              u8"RK269901,WJ0016,美工刀,18mm 大号,3,10,4,2026-12-20,2026-12-20,30,把,,,,,,\n");
  ASSERT_EQ(0, run_keys(keys + kLeave));
  EXPECT_TRUE(find("INCOSTOR", "RK269901").empty());
  Row store = find("STORE", "WJ0016");
  expect_numbers(store, {{"STOCKNUM", 5}, {"STOCKSUM", 15}, {"YEARIN", 30}, {"QUARIN", 20}, {"MONTHIN", 10}});
  Row shortage = find("LACKGOOD", "WJ0016");  // the covered shortage is back
  EXPECT_EQ(4, number(shortage, "LACKNUM"));
  EXPECT_EQ(12, number(shortage, "LACKSUM"));
  EXPECT_EQ("2026-12-20", shortage["LACKDATE"]);
  EXPECT_EQ(u8"美工刀", shortage["GOODNAME"]);
}

TEST_F(StockNotes, DeletingAStockInNoteTakesItBack) {
  // The stock falls to 5, below the lowest limit: one key for the message.
  delete_the_cutter_note("keys '1' '2'\ntype RK269901\nkeys Enter 'y' Enter\n");
}

TEST_F(StockNotes, DelInsideThePickListDeletesWithItsTakeBack) {
  // The note is the last in the list; the pick list asks itself, the take-back's
  // "below the lowest limit" takes a key, then Esc leaves the list.
  delete_the_cutter_note("keys '1' '2' Tab End Del 'y' Enter Esc\n");
}

struct StockOutBack {
  int delivered, requested, shortage_before, shortage_after;  // -1: no shortage record
};

class StockOutTakeBack : public StockRun, public ::testing::WithParamInterface<StockOutBack> {};

TEST_P(StockOutTakeBack, DeletingAStockOutNoteTakesItBack) {
  const StockOutBack& c = GetParam();
  import_rows("STORE", cutter_in_store(0));
  if (c.shortage_before >= 0) import_rows("LACKGOOD", cutter_shortage(c.shortage_before));
  import_rows("OUPTSTOR", std::string(kStockOutHeader) + u8"CK269901,WJ0016,美工刀,18mm 大号,3," +
                              std::to_string(c.delivered) + "," + std::to_string(c.requested) +
                              u8",2026-12-20,2026-12-20,15,把,,,,,,\n");
  ASSERT_EQ(0, run_keys("keys '2' '2'\ntype CK269901\nkeys Enter 'y' Enter\n" + std::string(kLeave)));
  EXPECT_TRUE(find("OUPTSTOR", "CK269901").empty());
  Row store = find("STORE", "WJ0016");
  EXPECT_EQ(c.delivered, number(store, "STOCKNUM"));
  EXPECT_EQ(41 - c.delivered, number(store, "YEAROUT"));
  EXPECT_EQ(31 - c.delivered, number(store, "QUAROUT"));
  EXPECT_EQ(21 - c.delivered, number(store, "MONTHOUT"));
  Row shortage = find("LACKGOOD", "WJ0016");
  if (c.shortage_after < 0) {
    EXPECT_TRUE(shortage.empty());
  } else {
    EXPECT_EQ(c.shortage_after, number(shortage, "LACKNUM"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StockOutTakeBack,
                         ::testing::Values(StockOutBack{5, 12, 10, 3},  // the shortfall of 7 goes
                                           StockOutBack{5, 12, 7, -1},  // exactly the shortfall: deleted
                                           StockOutBack{5, 12, 6, -1},  // less than the shortfall: deleted
                                           StockOutBack{5, 5, 4, 4}));  // delivered all: shortages alone

TEST_F(StockNotes, DeletingALossAsksInThePickList) {
  std::vector<Row> store = rows("STORE");
  size_t count = rows("LOSTSTOR").size();
  ASSERT_EQ(0, run_keys("keys '6' '3'\ntype SS260011\nkeys Enter 'n' '6' '3'\ntype SS260011\nkeys Enter 'y'\n" +
                        std::string(kLeave)));
  EXPECT_EQ(count - 1, rows("LOSTSTOR").size());
  EXPECT_TRUE(find("LOSTSTOR", "SS260011").empty());
  EXPECT_EQ(store, rows("STORE"));
}

TEST_F(StockNotes, DeletingANoteThatDoesNotExistShowsError89) {
  size_t count = rows("INCOSTOR").size();
  std::vector<Row> store = rows("STORE");
  // The error box takes one key.
  ASSERT_EQ(0, run_keys("keys '1' '2'\ntype RK999999\nkeys Enter Enter\n" + std::string(kLeave)));
  EXPECT_EQ(count, rows("INCOSTOR").size());
  EXPECT_EQ(store, rows("STORE"));
}

TEST_F(StockNotes, StockOutFromANegativeStockDeliversNothing) {
  import_rows("STORE", cutter_in_store(-10));
  import_rows("LACKGOOD", cutter_shortage(4));
  // "not enough", then "below the lowest limit".
  ASSERT_EQ(0, run_keys(note_keys('2', "CK269901", "WJ0016", "3", "3") + "keys Enter Enter\n" + kLeave));
  Row store = find("STORE", "WJ0016");
  expect_numbers(store, {{"STOCKNUM", -10}, {"YEAROUT", 41}, {"MONTHOUT", 21}});
  EXPECT_EQ(7, number(find("LACKGOOD", "WJ0016"), "LACKNUM"));  // grown by the request, no more
  Row note = find("OUPTSTOR", "CK269901");
  EXPECT_EQ(0, number(note, "OUTNUM"));
  EXPECT_EQ(3, number(note, "ASKNUM"));
}

class NoteQuantity : public StockRun, public ::testing::WithParamInterface<std::pair<char, const char*>> {};

// A note of no quantity, or a negative one, is refused with a message; editing goes on
// and leaving it with "n" stores nothing.
TEST_P(NoteQuantity, ZeroOrLessIsRefused) {
  auto [menu, quantity] = GetParam();
  import_rows("STORE", cutter_in_store(5));
  std::vector<Row> store = rows("STORE"), shortages = rows("LACKGOOD");
  ASSERT_EQ(0, run_keys(note_keys(menu, "XX269901", "WJ0016", "3", quantity) + "keys Enter Esc 'n'\n" + kLeave));
  EXPECT_EQ(store, rows("STORE"));
  EXPECT_EQ(shortages, rows("LACKGOOD"));
  EXPECT_TRUE(find(menu == '1' ? "INCOSTOR" : "OUPTSTOR", "XX269901").empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, NoteQuantity,
                         ::testing::Values(std::make_pair('1', "0"), std::make_pair('1', "-5"),
                                           std::make_pair('2', "0"), std::make_pair('2', "-5")));

TEST_F(StockNotes, EngineFailureKeepsTheNoteInTheFormAndStoresNothing) {
  import_rows("STORE", cutter_in_store(5));
  // LACKGOOD cannot be opened: the error box, then the form again with the
  // note; storing it again meets the same error, and "n" leaves without it.
  ASSERT_EQ(0, run_command("rm -f " + table_path("LACKGOOD") + "*"));
  ASSERT_EQ(0,
            run_keys(note_keys('1', "RK269901", "WJ0016", "3", "10") + "keys Enter Esc 'y' Enter Esc 'n'\n" + kLeave));
  EXPECT_EQ(5, number(find("STORE", "WJ0016"), "STOCKNUM"));
  EXPECT_TRUE(find("INCOSTOR", "RK269901").empty());
  EXPECT_EQ('0', find("CHANFLAG", u8"库存管理", "SYSTEM")["CHANGEFLAG"].at(8));
}

}  // namespace
