// The statistics dialogue on a demo installation, keys in: the question about
// the related field, a table without dates, the stored parameters in STACOND
// and the errors of a missing stored statistics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/engine/engine.h"
#include "query/result_table_hook.h"
#include "query/saved_conditions.h"
#include "screen/key_code.h"
#include "screen/key_source.h"
#include "stats/statistics.h"
#include "stats/statistics_store.h"
#include "tables/table_directory.h"
#include "tests/stats/stats_tables.h"
#include "tests/support/installation.h"
#include "tests/support/key_list.h"
#include "tests/support/screen_text.h"
#include "tests/support/table_cell.h"

namespace {

// Every RLTTABLE the hook was told of: its labels and its records (GB2312 texts).
struct Filled {
  std::vector<std::string> labels;
  std::vector<std::vector<std::string>> rows;
};
std::vector<Filled> g_filled;

void keep(const char* kind, const char* table, const char* const* labels, int16_t count) {
  if (std::string(kind) != "statistics") return;
  Filled f;
  for (int i = 0; i < count; ++i) f.labels.push_back(labels[i]);
  if (!table_texts(table, &f.rows)) return;  // every field of RLTTABLE is a text
  g_filled.push_back(f);
}

class StatisticsRun : public InstalledTest {
 protected:
  void SetUp() override {
    InstalledTest::SetUp();
    g_filled.clear();
    set_result_table_hook(keep);
  }
  void TearDown() override {
    set_result_table_hook(nullptr);
    InstalledTest::TearDown();
  }
  static bool table_there(const char* name) {
    short flag = 1;
    return table_exists(name, &flag) == 0 && flag;
  }
};

// Stock-out by goods (list item 1), 出库数量 (counted item 1, kind Y), the
// answer given, the first date field on Esc, by year from 1 January 2026, no
// comparison, no further conditions, no name, leave.
TEST_F(StatisticsRun, TheRelatedFieldIsSummedUnlessTheAnswerIsNo) {
  const struct {
    const char* what;
    uint16_t answer;
    size_t columns;
  } cases[] = {{"no", 'n', 3}, {"yes", 'y', 4}, {"Esc", kKeyEsc, 4}, {"Enter", kKeyEnter, 4}};
  for (const auto& c : cases) {
    g_filled.clear();
    keys(std::vector<uint16_t>{kKeyDown, kKeyEnter, kKeyDown, kKeyEnter, c.answer, kKeyEsc} + repeat(kKeyDown, 6) +
         std::vector<uint16_t>{kKeyEnter} + text("20260101") +
         std::vector<uint16_t>{kKeyEnter, 'n', 'n', kKeyEsc, kKeyEsc});
    Statistics s(kStockOut);
    EXPECT_EQ(0, s.run_universal()) << c.what;
    ASSERT_EQ(1u, g_filled.size()) << c.what;
    EXPECT_EQ(c.columns, g_filled[0].labels.size()) << c.what;
    EXPECT_EQ("出库数量", g_filled[0].labels[1]) << c.what;
    if (c.columns == 4) {
      EXPECT_EQ("要货数量", g_filled[0].labels[2]) << c.what;
    }
    EXPECT_EQ(8, s.setup.time_field) << c.what;  // Esc at the time field: the first, BOOKDATE
    EXPECT_FALSE(table_there("RLTTABLE")) << c.what;
    EXPECT_FALSE(table_there("TMPTABLE")) << c.what;
  }
}

// The date prompt stands below its field, inside its window: each key of the
// dialogue is read with the screen as below.
std::vector<std::string> g_prompts;
void read_prompt(uint64_t, uint32_t wait) {
  if (wait == kKeyPauseMs) g_prompts.push_back(screen_text(184, 290, 28, 12));
}

TEST_F(StatisticsRun, TheDatePromptStandsBelowItsField) {
  g_prompts.clear();
  clock_set_wait_hook(read_prompt);
  keys(std::vector<uint16_t>{kKeyDown, kKeyEnter, kKeyDown, kKeyEnter, 'n', kKeyEsc} + repeat(kKeyDown, 6) +
       std::vector<uint16_t>{kKeyEnter} + text("20260101") +
       std::vector<uint16_t>{kKeyEnter, 'n', 'n', kKeyEsc, kKeyEsc});
  Statistics s(kStockOut);
  EXPECT_EQ(0, s.run_universal());
  clock_set_wait_hook(nullptr);
  // Read while the date is typed: the 7th key and after.
  ASSERT_GT(g_prompts.size(), 14u);
  for (size_t i = 14; i < 22; ++i) EXPECT_EQ("请输入被统计数据的起始时间：", g_prompts[i]) << i;
}

// A name that cannot be saved is still the statistics' name, the title of its report.
TEST_F(StatisticsRun, ANameThatCannotBeSavedIsKept) {
  ASSERT_EQ(0, table_delete(table_name(kSavedQueryConditions)));
  ErrorBoxes boxes;
  keys(std::vector<uint16_t>{kKeyDown, kKeyEnter, kKeyDown, kKeyEnter, 'n', kKeyEsc} + repeat(kKeyDown, 6) +
       std::vector<uint16_t>{kKeyEnter} + text("20260101") + std::vector<uint16_t>{kKeyEnter, 'n', 'n'} + text("abc") +
       std::vector<uint16_t>{kKeyEnter, kKeyEnter, kKeyEsc});
  Statistics s(kStockOut);
  EXPECT_EQ(0, s.run_universal());
  bool shown = false;
  for (const std::string& box : boxes.shown()) shown = shown || box.find("错误 120") == 0;
  EXPECT_TRUE(shown);
  EXPECT_STREQ("abc", s.name);
}

// A table without date fields: no time question, every record counts.
TEST_F(StatisticsRun, ATableWithoutDatesCountsEveryRecord) {
  const char* names[] = {"OUTNOTENO", "LACKSUM"};
  const char* types[] = {"A10", "N"};
  ASSERT_EQ(0, table_create(table_name(kShortage), 2, names, types));
  TableHandle t = 0;
  RecordHandle r = 0;
  ASSERT_EQ(0, table_open(table_name(kShortage), &t, 0, 0));
  ASSERT_EQ(0, recbuf_open(t, &r));
  const struct {
    const char* no;
    double sum;
  } rows[] = {{"a", 5}, {"b", 11}, {"a", 30.25}};
  for (const auto& row : rows) {
    put_alpha(r, 1, row.no);
    put_double(r, 2, row.sum);
    ASSERT_EQ(0, record_append(t, r));
  }
  table_close(t);
  keys({kKeyEnter, kKeyEnter, 'n', kKeyEsc, kKeyEsc});
  Statistics s(kShortage);
  ASSERT_EQ(0, s.run_universal());
  EXPECT_FALSE(s.setup.comparison());
  ASSERT_EQ(1u, g_filled.size());
  const std::vector<std::vector<std::string>> expected = {
      {"a", "35.25", "76.22%"}, {"b", "11", "23.78%"}, {"总    计", "46.25", "100%"}};
  EXPECT_EQ(expected, g_filled[0].rows);
}

// Saving looks for the name itself: an existing record is updated in its
// place, a new name is appended, and no other record changes.
TEST_F(StatisticsRun, StoredParametersReplaceOnlyTheirOwnRecord) {
  const std::vector<std::string> before = exported("SYSTEM/STACOND");
  ASSERT_GE(before.size(), 3u);
  StoredParameters p;
  p.grouping_field = 2;
  p.time_basis = 1;
  p.comparison_basis = 1;
  p.extra_count = 0;
  p.counted_fields[0] = 10;
  p.result_columns = 7;
  p.time_field = 9;
  p.date_field_count = 2;
  const struct {
    TableId table;
    const char* name;
    bool appended;
  } cases[] = {
      {kStockOut, "各付款方式出库统计", false}, {kStockIn, "各付款方式出库统计", true}, {kStockOut, "新的统计", true}};
  std::vector<std::string> now = before;
  for (const auto& c : cases) {
    ASSERT_EQ(0, write_stored_statistics(c.table, c.name, p)) << c.name;
    const std::vector<std::string> after = exported("SYSTEM/STACOND");
    EXPECT_EQ(now.size() + (c.appended ? 1 : 0), after.size()) << c.name;
    StoredParameters read;
    ASSERT_EQ(StoredStatistics::kFound, read_stored_statistics(c.table, c.name, &read)) << c.name;
    EXPECT_EQ(p.counted_fields[0], read.counted_fields[0]);
    EXPECT_EQ(p.time_basis, read.time_basis);
    // Every record but the one written is as it was.
    size_t changed = 0;
    for (size_t i = 0; i < now.size(); ++i) changed += now[i] != after[i];
    EXPECT_EQ(c.appended ? 0u : 1u, changed) << c.name;
    now = after;
  }
  StoredParameters none;
  EXPECT_EQ(StoredStatistics::kNotFound, read_stored_statistics(kLoss, "新的统计", &none));
}

// A name without conditions in SSEACOND gives 150; with conditions but no
// STACOND record 151. Nothing is computed either way.
TEST_F(StatisticsRun, AMissingStoredStatisticsIsAnErrorBox) {
  {
    Query q(kStockOut);
    ASSERT_EQ(0, q.schema_open_full());
    std::snprintf(q.name, sizeof q.name, "%s", "只有条件");
    q.display_all_fields();
    ASSERT_EQ(0, q.schema_close());
    ASSERT_EQ(0, store_saved_flags(q, 0, kSavedQueryConditions));
  }
  const struct {
    const char* name;
    const char* error;
  } cases[] = {{"没有这个名字", "错误 150"}, {"只有条件", "错误 151"}};
  for (const auto& c : cases) {
    ErrorBoxes boxes;
    keys({kKeyEsc, kKeyEsc, kKeyEsc});
    Statistics s(kStockOut);
    EXPECT_EQ(1, s.run_conditional(c.name)) << c.name;
    ASSERT_EQ(1u, boxes.shown().size()) << c.name;
    EXPECT_EQ(0u, boxes.shown()[0].find(c.error)) << boxes.shown()[0];
    EXPECT_TRUE(g_filled.empty());
  }
}

}  // namespace
