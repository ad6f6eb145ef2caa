// Small stock-out tables for the statistics tests: the notes (also as the
// selected records), the goods, a code table of payment ways and ENGCH for them.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "stats/statistics_data.h"
#include "tables/table_schema.h"
#include "tests/forms/form_tables.h"

struct Note {
  const char* goods;   // GOODSNO (kind G: field 1 of GOODS)
  const char* name;    // GOODNAME (no kind: its own distinct values)
  const char* payway;  // PAYWAY (kind Z: the codes of table 24)
  int y, m, d;         // OUTDATE
  double num, sum;     // OUTNUM (kind Y), OUTSUM
};

enum NoteField : int16_t { kNoteNo = 1, kGoodsNo, kGoodName, kPayWay, kOutDate, kOutNum, kOutSum };

class StatsTablesTest : public FormTablesTest {
 protected:
  void SetUp() override;
  // The notes both as OUPTSTOR and as the selected records TMPTABLE.
  void make_notes(const std::vector<Note>& notes);
  // A setup over the notes' schema: one counted field, the period [from, to).
  StatisticsSetup setup(int16_t grouping, DateValue from, DateValue to);
  void add_comparison(StatisticsSetup* s, DateValue from, DateValue to);
  // Record `number` of RLTTABLE as its field texts.
  std::vector<std::string> result_record(int32_t number);
  std::vector<std::string> result_types();
  static DateValue day(int y, int m, int d);

  std::unique_ptr<TableSchema> schema_;
};

// Captures the text of every error box shown while it lives.
class ErrorBoxes {
 public:
  ErrorBoxes();
  ~ErrorBoxes();
  const std::vector<std::string>& shown() const;
  // What the statistics' wait window read on screen as each box was shown.
  const std::vector<std::string>& waits() const;
};
