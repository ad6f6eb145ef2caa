/*
 * Builds the small tables the statistics tests run on and captures the screen while a dialogue
 * waits for keys. SetUp() makes the tables that stay the same, make_notes() writes the notes and
 * opens their schema, and setup() then returns a setup pointing at that schema, so the calls
 * belong in this order. The result readers open RLTTABLE afresh at each call. ErrorBoxes works
 * through a clock hook and lists shared by the whole file, so only one may live at a time.
 */
#include "tests/stats/stats_tables.h"

#include "platform/clock/clock.h"
#include "screen/fixed_text.h"
#include "screen/key_source.h"
#include "tests/support/screen_text.h"

namespace {

std::vector<std::string> g_boxes;
std::vector<std::string> g_waits;

// Both lists grow together at each key pause, so entry i of one was read at the same moment as
// entry i of the other. Other waits are ignored.
void capture(uint64_t, uint32_t wait) {
  if (wait != kKeyPauseMs) return;
  g_boxes.push_back(screen_text(184, 350, 30, 12));
  g_waits.push_back(screen_text(280, 98, 8, 12));  // the first words of the statistics' wait window
}

}  // namespace

ErrorBoxes::ErrorBoxes() {
  g_boxes.clear();
  g_waits.clear();
  clock_set_wait_hook(capture);
}
// Only the hook is removed; the captured texts stay until the next ErrorBoxes clears them.
ErrorBoxes::~ErrorBoxes() { clock_set_wait_hook(nullptr); }
const std::vector<std::string>& ErrorBoxes::shown() const { return g_boxes; }
const std::vector<std::string>& ErrorBoxes::waits() const { return g_waits; }

void StatsTablesTest::SetUp() {
  FormTablesTest::SetUp();
  ASSERT_TRUE(screen_text_load_glyphs(built_dot_path()));
  make_engch({{"OUTNOTENO", "", 0, "", "出库单号"},
              {"GOODSNO", "G", kGoods, "ABCE", "商品编号"},
              {"GOODNAME", "", 0, "", "品名"},
              {"PAYWAY", "Z", 24, "", "付款方式"},
              {"OUTDATE", "", 0, "", "出库日期"},
              {"OUTNUM", "Y", 0, "", "出库数量"},
              {"OUTSUM", "", 0, "", "出库金额"},
              {"PAYCODE", "", 0, "", "代码"}});
  make_table(kGoods, {"GOODSNO", "GOODNAME"}, {"A8", "A24"},
             {{A("SP03"), A("黄酒")}, {A("SP01"), A("龙井")}, {A("SP02"), A("藕粉")}, {A("SP04"), A("粽子")}}, false);
  make_table(24, {"PAYCODE"}, {"A10"}, {{A("现金")}, {A("赊销")}, {A("月结")}}, false);
}

void StatsTablesTest::make_notes(const std::vector<Note>& notes) {
  schema_.reset();  // closes the notes before they are made again
  std::vector<std::vector<Cell>> rows;
  int n = 0;
  for (const Note& x : notes) {
    char no[16];
    // Numbers run from CK000001 in the order of the notes, so two otherwise equal notes still
    // differ.
    std::snprintf(no, sizeof no, "CK%06d", ++n);
    rows.push_back({A(no), A(x.goods), A(x.name), A(x.payway), D(x.y, x.m, x.d), N(x.num), N(x.sum)});
  }
  // The order must match NoteField, whose values serve as field numbers: OUTDATE is fifth and
  // kOutDate is 5.
  const std::vector<std::string> names = {"OUTNOTENO", "GOODSNO", "GOODNAME", "PAYWAY", "OUTDATE", "OUTNUM", "OUTSUM"};
  const std::vector<std::string> types = {"A10", "A8", "A24", "A10", "D", "N", "N"};
  make_table(kStockOut, names, types, rows);
  // The same rows again, so every note counts as selected.
  make_table(kTmpTable, names, types, rows, false);
  schema_ = std::make_unique<TableSchema>(kStockOut);
  ASSERT_EQ(0, schema_->schema_open_full());
}

DateValue StatsTablesTest::day(int y, int m, int d) {
  DateValue v = 0;
  EXPECT_EQ(0, date_encode(static_cast<short>(m), static_cast<short>(d), static_cast<short>(y), &v));
  return v;
}

StatisticsSetup StatsTablesTest::setup(int16_t grouping, DateValue from, DateValue to) {
  StatisticsSetup s;
  // Borrowed from schema_: call make_notes() before this, and take a new setup after calling it
  // again.
  s.schema = schema_.get();
  s.grouping_field = grouping;
  s.counted_fields[0] = kOutNum;
  s.time_field = kOutDate;
  // The basis and its text are fixed to monthly, whatever period the caller passes.
  s.time_basis = 3;
  copy_text(s.time_basis_text, sizeof s.time_basis_text, "按每月  统计");
  s.periods[0] = {from, to};
  return s;
}

void StatsTablesTest::add_comparison(StatisticsSetup* s, DateValue from, DateValue to) {
  // Copies the basis already in the setup, so a test that changes time_basis does so before this
  // call.
  s->comparison_basis = s->time_basis;
  s->comparison_periods[0] = {from, to};
}

std::vector<std::string> StatsTablesTest::result_record(int32_t number) {
  std::vector<std::string> out;
  TableHandle h;
  // An absent result table gives an empty list rather than a failure. The handle only serves to
  // count the fields and is closed before value() reads them.
  if (table_open(table_name(kResultTable), &h, 0, 0)) return out;
  short fields = 0;
  table_field_count(h, &fields);
  table_close(h);
  for (FieldHandle f = 1; f <= fields; ++f) out.push_back(value(kResultTable, number, f));
  return out;
}

std::vector<std::string> StatsTablesTest::result_types() {
  std::vector<std::string> out;
  TableHandle h;
  if (table_open(table_name(kResultTable), &h, 0, 0)) return out;
  short fields = 0;
  table_field_count(h, &fields);
  for (FieldHandle f = 1; f <= fields; ++f) {
    char name[32] = {}, type[8] = {};
    field_name(h, f, 25, name);
    field_type(h, f, 5, type);
    // One entry per field in table order, the name and type separated by a space.
    out.push_back(std::string(name) + " " + type);
  }
  table_close(h);
  return out;
}
