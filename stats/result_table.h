// From the sums of the rows to the result table RLTTABLE: totals, shares and
// changes, the texts of every record, the table itself and the captions that
// head the report of a comparison.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "stats/statistics_data.h"

// Totals per counted field over the rows marked to count in each period's
// totals, each row's share of the first field's total (0 when the total is 0)
// and, with a comparison, the comparison shares, the differences and the change
// ratios (difference / comparison sum; 1 when the comparison sum is 0 and the
// sum is not, 0 when both are 0).
void compute_totals(const StatisticsSetup& setup, StatisticsResult* result);

// The texts of the result records, one per row and then the totals row, and
// the width each field needs (10 for sums, 6 for percentages, more when a text
// is longer).
struct ResultTexts {
  std::vector<std::vector<std::string>> records;
  std::vector<int> widths;
};
ResultTexts result_texts(const StatisticsSetup& setup, const StatisticsResult& result);

// The field names and types of RLTTABLE for these texts.
struct ResultFields {
  std::vector<std::string> names;
  std::vector<std::string> types;
};
ResultFields result_fields(const StatisticsSetup& setup, const ResultTexts& texts);

// Replaces RLTTABLE by one with these fields and the records of texts (a
// working table of the run: not synced), sets result_created and, with a
// comparison, builds the caption block. 0, or 1 after an error was shown.
int16_t create_statistics_table(const StatisticsSetup& setup, const ResultTexts& texts, StatisticsResult* result);

// The three caption lines of a comparison report for these fields: they meet
// the report's column edges, with "本" and "上" over the two periods and
// "<label>变化" over each counted field's changes.
void build_caption_block(const StatisticsSetup& setup, const ResultFields& fields, char (*caption)[kCaptionLineSize]);
