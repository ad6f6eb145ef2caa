// The single-item query on the tables of a demo installation: the lines of the
// chosen record, their scrolling, the fields left out and the failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/engine/engine.h"
#include "query/single_item_query.h"
#include "screen/key_source.h"
#include "tables/table_directory.h"
#include "tests/support/installation.h"
#include "tests/support/screen_text.h"

namespace {

// Labels and values of the 19 lines before every key read.
struct Lines {
  std::vector<std::string> labels, values;
  // Yellow pixels of line 2 just inside and just beyond the panel's inner edge (x = 632).
  int edge = 0, beyond = 0;
};
std::vector<Lines> g_shots;

std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

void take_lines(uint64_t, uint32_t wait) {
  if (wait != kKeyPauseMs) return;
  Lines l;
  for (int a = 0; a < 19; ++a) {
    l.labels.push_back(trimmed(screen_text(152, 72 + 18 * a, 8, 0)));
    l.values.push_back(trimmed(screen_text(232, 72 + 18 * a, 50, 14)));
  }
  l.edge = count_pixels(624, 90, 8, 18, 14);
  l.beyond = count_pixels(632, 90, 8, 18, 14);
  g_shots.push_back(l);
}

class SingleItem : public InstalledTest {
 protected:
  void SetUp() override {
    InstalledTest::SetUp();
    g_shots.clear();
    clock_set_wait_hook(take_lines);
  }
  // Changes fields of the record whose key is key.
  template <typename Put>
  void change(TableId id, const char* key, Put put) {
    TableHandle t;
    RecordHandle r;
    ASSERT_EQ(0, table_open(table_name(id), &t, 0, 0));
    ASSERT_EQ(0, recbuf_open(t, &r));
    ASSERT_EQ(0, put_alpha(r, 1, key));
    ASSERT_EQ(0, search_field(t, r, 1, 0));
    ASSERT_EQ(0, record_get(t, r));
    put(r);
    ASSERT_EQ(0, record_update(t, r));
    table_close(t);
  }
  // Types key into the lookup, then the keys of the display.
  void run(TableId id, const char* columns, const std::string& key, std::vector<uint16_t> then) {
    std::vector<uint16_t> k = text(key);
    k.push_back(kKeyEnter);
    k.insert(k.end(), then.begin(), then.end());
    keys(k);
    SingleItemQuery q(id, columns);
    q.single_item_run();
  }
};

const char kStoreColumns[] = {1, 2, 3, 4, 8, 21, 0};

TEST_F(SingleItem, StockRecordShowsNineteenLinesAndScrollsOneAtATime) {
  change(kStore, "WJ0001", [](RecordHandle r) {
    ASSERT_EQ(0, put_double(r, 7, 12.5));
    ASSERT_EQ(0, put_blank(r, 11));
    DateValue d;
    ASSERT_EQ(0, date_encode(3, 5, 1996, &d));
    ASSERT_EQ(0, put_date(r, 23, d));
  });
  std::vector<uint16_t> display(7, kKeyDown);
  display.insert(display.end(), 7, kKeyUp);
  display.push_back(kKeyF1);
  display.push_back(kKeyEsc);
  const int beeps_before = beeps();
  run(kStore, kStoreColumns, "WJ0001", display);
  // 25 fields: 19 lines, six Downs bring the last field to the last line, the
  // seventh beeps; back up the same way.
  EXPECT_EQ(2, beeps() - beeps_before);
  const size_t shown = 7;  // the six keys typed and Enter went to the lookup
  ASSERT_EQ(shown + display.size(), g_shots.size());
  const Lines& top = g_shots[shown];
  EXPECT_EQ("商品编号", top.labels[0]);
  EXPECT_EQ("WJ0001", top.values[0]);
  EXPECT_EQ("单价", top.labels[6]);
  EXPECT_EQ("12.5", top.values[6]);
  EXPECT_EQ("", top.values[10]);  // a blank number shows empty
  const Lines& bottom = g_shots[shown + 6];
  EXPECT_EQ("单价", bottom.labels[0]);
  EXPECT_EQ("1996.03.05", bottom.values[16]);  // field 23 on line 17
  EXPECT_EQ("备注", bottom.labels[18]);
  // The labels of all 25 fields; after each key line a shows field first + a.
  std::vector<std::string> all(top.labels);
  all.insert(all.end(), bottom.labels.begin() + 13, bottom.labels.end());
  ASSERT_EQ(25u, all.size());
  const int firsts[14] = {1, 2, 3, 4, 5, 6, 6, 5, 4, 3, 2, 1, 0, 0};
  for (int k = 0; k < 14; ++k) {
    const Lines& l = g_shots[shown + 1 + k];
    for (int a = 0; a < 19; ++a) EXPECT_EQ(all[firsts[k] + a], l.labels[a]) << "key " << k << " line " << a;
  }
  EXPECT_EQ(top.labels, g_shots[shown + 14].labels);  // F1 changes nothing either
  EXPECT_EQ(top.values, g_shots.back().values);
}

TEST_F(SingleItem, ExplainFieldsAreNeitherLinesNorCounted) {
  const char columns[] = {1, 2, 0};
  SingleItemQuery q(kGoods, columns);
  EXPECT_EQ(14, q.field_count);  // GOODS has 15 fields, the last ExplainGoods
  EXPECT_EQ(14, q.shown);
  for (int i = 0; i < q.field_count; ++i) EXPECT_STRNE("ExplainGoods", q.fields[i].name);
  keys({'W', 'J', '0', '0', '0', '1', kKeyEnter, kKeyDown, kKeyEsc});
  const int beeps_before = beeps();
  q.single_item_run();
  EXPECT_EQ(1, beeps() - beeps_before);  // all 14 on the screen: Down beeps
  const Lines& l = g_shots.back();
  EXPECT_EQ("生产厂家", l.labels[13]);
  EXPECT_EQ("", l.labels[14]);
}

TEST_F(SingleItem, UnknownKeyShowsTheEnginesErrorAndEscShowsNothing) {
  std::vector<ScreenProbe> probes = {{184, 350, 56, 12}};
  watch(probes);
  run(kStore, kStoreColumns, "XX9999", {kKeyEnter});
  EXPECT_TRUE(seen("参数越界"));
  EXPECT_EQ(8u, key_script_position() / 2);  // the error box took its key, no display
  keys({kKeyEsc, kKeyEsc});
  {
    SingleItemQuery q(kStore, kStoreColumns);
    q.single_item_run();
    EXPECT_EQ(1u, key_script_position() / 2);
  }
  // The work area is the empty grey panel again.
  EXPECT_EQ(0, count_pixels(152, 72, 480, 340, 3));
}

TEST_F(SingleItem, LongValueIsClippedToTheDisplayArea) {
  // A table of an alpha field wider than the space right of the colon.
  const char* names[] = {"CARDNO", "REMARK"};
  const char* types[] = {"A6", "A70"};
  ASSERT_EQ(0, table_create_keyed(table_name(kTmpTable), 2, names, types, 1));
  TableHandle t;
  RecordHandle r;
  ASSERT_EQ(0, table_open(table_name(kTmpTable), &t, 0, 0));
  ASSERT_EQ(0, recbuf_open(t, &r));
  ASSERT_EQ(0, put_alpha(r, 1, "C1"));
  ASSERT_EQ(0, put_alpha(r, 2, std::string(70, 'W').c_str()));
  ASSERT_EQ(0, record_append(t, r));
  table_close(t);
  const char columns[] = {1, 2, 0};
  run(kTmpTable, columns, "C1", {kKeyEsc});
  const Lines& l = g_shots.back();
  EXPECT_EQ(std::string(50, 'W'), l.values[1]);
  EXPECT_GT(l.edge, 0);
  EXPECT_EQ(0, l.beyond);
}

}  // namespace
