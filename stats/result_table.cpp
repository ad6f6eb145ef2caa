/*
 * Turns the row sums of a statistics into shares and changes, then into texts, and stores these as
 * the records of a new table. compute_totals has to run first, because result_texts reads what it
 * fills in. The longest texts set the column widths, the widths set the alpha types, and the types
 * set the length of the caption lines. The column order (label, sums and share, comparison sums
 * and share, pairs of change and ratio) is repeated in the record, field, role and caption code
 * and must change in all of them together.
 */
#include "stats/result_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/engine.h"
#include "screen/fixed_text.h"
#include "stats/number_text.h"
#include "tables/error_code.h"

namespace {

constexpr int kSumWidth = 10;
constexpr int kShareWidth = 6;

// The difference of two sums; sums that agree but for the rounding of their
// additions (0.1 + 0.2 beside 0.3) differ by 0, not by 5.55e-17.
double difference(double a, double b) {
  double d = a - b;
  // The tolerance grows with the larger value: beside 1,000,000 it is 0.001, and a gap up to that
  // counts as none. Two zeros pass as well, since 0 <= 0.
  return std::fabs(d) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)) ? 0 : d;
}

double ratio(double difference, double base) {
  // 100 against a base of 80 has the difference 20 and gives 0.25; a zero base cannot divide, so
  // it gets a fixed answer.
  if (base != 0) return difference / base;
  return difference == 0 ? 0 : 1;
}

std::string sum_text(double v) {
  char text[kNumberTextSize];
  format_sum(v, text, sizeof text);
  return text;
}

std::string share_text(double v) {
  char text[kNumberTextSize];
  format_share(v, text, sizeof text);
  return text;
}

// Field i's role: 0 label, 1 a sum, 2 a percentage.
int field_role(const StatisticsSetup& setup, size_t i) {
  if (i == 0) return 0;
  int k = setup.counted();
  // With two counted fields period is 3: fields 1-2 are sums, 3 a share, 4-5 sums, 6 a share, then
  // 7 and 9 are changes and 8 and 10 their ratios.
  size_t period = static_cast<size_t>(k + 1);
  if (i <= period) return i == period ? 2 : 1;
  if (i <= 2 * period) return i == 2 * period ? 2 : 1;
  return (i - 2 * period) % 2 == 1 ? 1 : 2;
}

// The column width the report gives a field of this type.
int report_width(const std::string& type) {
  // A12 gives 12, A6 is raised to 8, and a type of another letter gets 10.
  int w = type[0] == 'A' ? std::atoi(type.c_str() + 1) : 10;
  return std::max(w, 8);
}

// The first n bytes of a run of heavy horizontal box lines.
std::string rule(int n) {
  std::string s;
  while (static_cast<int>(s.size()) < n) s += "━";
  s.resize(static_cast<size_t>(std::max(n, 0)));
  return s;
}

// A negative count gives no blanks; cast to size_t unchecked it would ask for a huge string.
std::string spaces(int n) { return std::string(static_cast<size_t>(std::max(n, 0)), ' '); }

}  // namespace

void compute_totals(const StatisticsSetup& setup, StatisticsResult* r) {
  int n = r->row_count, k = setup.counted();
  // Both slots are set even when one field is counted, because result_texts takes the difference
  // of both totals.
  for (int j = 0; j < 2; ++j) {
    r->totals[j] = 0;
    r->comparison_totals[j] = 0;
    for (int i = 0; i < n; ++i) {
      if (r->in_totals[i]) r->totals[j] += r->sums[j][i];
      if (r->in_comparison_totals[i]) r->comparison_totals[j] += r->comparison_sums[j][i];
    }
  }
  for (int i = 0; i < n; ++i) {
    // Shares use the first counted field: sums of 30 and 50 in a total of 80 give 0.375 and 0.625.
    r->shares[i] = r->totals[0] != 0 ? r->sums[0][i] / r->totals[0] : 0;
    if (!setup.comparison()) continue;
    r->comparison_shares[i] = r->comparison_totals[0] != 0 ? r->comparison_sums[0][i] / r->comparison_totals[0] : 0;
    for (int j = 0; j < k; ++j) {
      r->differences[j][i] = difference(r->sums[j][i], r->comparison_sums[j][i]);
      // Works from the difference already cleared of rounding, so 0.1 + 0.2 beside 0.3 has a ratio
      // of 0 too.
      r->change_ratios[j][i] = ratio(r->differences[j][i], r->comparison_sums[j][i]);
    }
  }
  for (int j = 0; j < k; ++j)
    r->total_change_ratios[j] = ratio(difference(r->totals[j], r->comparison_totals[j]), r->comparison_totals[j]);
}

ResultTexts result_texts(const StatisticsSetup& setup, const StatisticsResult& r) {
  ResultTexts out;
  int k = setup.counted();
  bool cmp = setup.comparison();
  // Appends one record in column order, using the first k entries of each array: k + 2 texts, or
  // 4k + 3 with a comparison, which is 11 for two fields.
  auto record = [&](const char* label, const double* sums, double share, const double* csums, double cshare,
                    const double* diffs, const double* ratios) {
    std::vector<std::string> rec{label};
    for (int j = 0; j < k; ++j) rec.push_back(sum_text(sums[j]));
    rec.push_back(share_text(share));
    if (cmp) {
      for (int j = 0; j < k; ++j) rec.push_back(sum_text(csums[j]));
      rec.push_back(share_text(cshare));
      for (int j = 0; j < k; ++j) {
        rec.push_back(sum_text(diffs[j]));
        rec.push_back(share_text(ratios[j]));
      }
    }
    out.records.push_back(std::move(rec));
  };
  for (int i = 0; i < r.row_count; ++i) {
    // The result is stored by field and then by row, so a row's values are gathered into the
    // arrays that record expects.
    double sums[2] = {r.sums[0][i], r.sums[1][i]};
    double csums[2] = {r.comparison_sums[0][i], r.comparison_sums[1][i]};
    double diffs[2] = {r.differences[0][i], r.differences[1][i]};
    double ratios[2] = {r.change_ratios[0][i], r.change_ratios[1][i]};
    record(r.row_labels[i], sums, r.shares[i], csums, r.comparison_shares[i], diffs, ratios);
  }
  double diffs[2] = {difference(r.totals[0], r.comparison_totals[0]), difference(r.totals[1], r.comparison_totals[1])};
  record("总    计", r.totals, r.totals[0] != 0 ? 1 : 0, r.comparison_totals, r.comparison_totals[0] != 0 ? 1 : 0,
         diffs, r.total_change_ratios);
  // The totals record is added even when there are no rows, so front() exists.
  size_t fields = out.records.front().size();
  // The label's width stays 0; result_fields takes that column's type from the grouping field
  // instead.
  out.widths.assign(fields, 0);
  for (size_t i = 1; i < fields; ++i) {
    int w = field_role(setup, i) == 1 ? kSumWidth : kShareWidth;
    for (const auto& rec : out.records) w = std::max(w, static_cast<int>(rec[i].size()));
    out.widths[i] = w;
  }
  return out;
}

ResultFields result_fields(const StatisticsSetup& setup, const ResultTexts& texts) {
  ResultFields f;
  const FieldInfo& grouping = setup.schema->fields[setup.grouping_field - 1];
  f.names.push_back(grouping.name);
  // Row labels are texts even when the grouping field is a date, so that column becomes alpha.
  if (grouping.type[0] == 'D')
    f.types.push_back("A10");
  else
    f.types.push_back(type_width(grouping.type) >= 8 ? grouping.type : "A8");
  int k = setup.counted();
  auto add = [&](std::string name) {
    f.names.push_back(std::move(name));
    // The name is already pushed but the type is not, so types.size() is this field's own column;
    // the calls of add must therefore follow the order of the records.
    f.types.push_back("A" + std::to_string(texts.widths[f.types.size()]));
  };
  for (int j = 0; j < k; ++j) add(std::string(setup.schema->fields[setup.counted_fields[j] - 1].name) + "0");
  add("Radio0");
  if (setup.comparison()) {
    for (int j = 0; j < k; ++j) add(std::string(setup.schema->fields[setup.counted_fields[j] - 1].name) + "1");
    add("Radio1");
    for (int j = 0; j < k; ++j) {
      add("ChgNum" + std::to_string(j));
      add("ChgRadio" + std::to_string(j));
    }
  }
  return f;
}

void build_caption_block(const StatisticsSetup& setup, const ResultFields& f, char (*caption)[kCaptionLineSize]) {
  int k = setup.counted();
  std::vector<int> w;
  for (const auto& t : f.types) w.push_back(report_width(t));
  // Columns: 1 the label, then the period's k sums and share, the comparison's, then k pairs of changes.
  auto group_width = [&](size_t first, size_t count) {
    // Each column brings 2 for a separator and the last one is taken back: widths 10, 10 and 6
    // make 30.
    int u = 0;
    for (size_t i = first; i < first + count; ++i) u += w[i] + 2;
    return u - 2;
  };
  size_t period = static_cast<size_t>(k + 1);
  int u0 = group_width(1, period), u1 = group_width(1 + period, period);
  std::string basis(setup.time_basis_text);
  std::string p = basis.size() > 4 ? basis.substr(4, 4) : std::string();
  p.resize(4, ' ');
  // The three lines open with the same eight columns before the label's: four box characters, or
  // one and six blanks.
  std::string l1 = "┏━━━" + rule(w[0]) + "┳" + rule(u0) + "┳" + rule(u1) + "┳";
  std::string l2 = "┃      " + spaces(w[0]) + "┃";
  auto heading = [&](const char* which, int u) {
    // The 6 is 2 for the mark and 4 for p. A group of 31 gets 12 blanks before and 13 after, so an
    // odd blank goes to the right.
    int t = (u - 6) / 2;
    l2 += spaces(t) + which + p + spaces(u - t - 6) + "┃";
  };
  heading("本", u0);
  heading("上", u1);
  std::string l3 = "┣━━┳" + rule(w[0]) + "╋";
  for (size_t g = 0; g < 2; ++g) {
    size_t first = 1 + g * period;
    for (int j = 0; j < k; ++j) l3 += rule(w[first + static_cast<size_t>(j)]) + "┳";
    l3 += rule(w[first + static_cast<size_t>(k)]) + "╋";
  }
  for (int j = 0; j < k; ++j) {
    // Skips the label and both period groups: with two counted fields the pairs start at columns 7
    // and 9.
    size_t first = 1 + 2 * period + 2 * static_cast<size_t>(j);
    bool last = j == k - 1;
    int g = group_width(first, 2);
    l1 += rule(g) + (last ? "┓" : "┳");
    const char* label = setup.schema->fields[setup.counted_fields[j] - 1].label;
    int c = static_cast<int>(std::strlen(label));
    int before = (g - 4 - c) / 2;
    l2 += spaces(before) + label + "变化" + spaces(g - 4 - before - c) + "┃";
    l3 += rule(w[first]) + "┳" + rule(w[first + 1]) + (last ? "┫" : "╋");
  }
  copy_text(caption[0], kCaptionLineSize, l1.c_str());
  copy_text(caption[1], kCaptionLineSize, l2.c_str());
  copy_text(caption[2], kCaptionLineSize, l3.c_str());
}

int16_t create_statistics_table(const StatisticsSetup& setup, const ResultTexts& texts, StatisticsResult* result) {
  const char* name = table_name(setup.result_table);
  short exists = 0;
  if (show_error(table_exists(name, &exists))) return 1;
  if (exists && show_error(table_delete(name))) return 1;
  ResultFields f = result_fields(setup, texts);
  // These pointers lead into the strings of f, which must stay unchanged until the table is
  // created.
  std::vector<const char*> names, types;
  for (size_t i = 0; i < f.names.size(); ++i) {
    names.push_back(f.names[i].c_str());
    types.push_back(f.types[i].c_str());
  }
  // Cells lie record after record, so field 1 of the third record of 11 fields is cell 23; a short
  // record is filled up to keep the later ones in place.
  std::vector<const char*> cells;
  for (const auto& rec : texts.records)
    for (size_t i = 0; i < names.size(); ++i) cells.push_back(i < rec.size() ? rec[i].c_str() : "");
  // When this fails the previous table is already gone and result_created keeps its former value.
  if (show_error(table_create_working(name, static_cast<short>(names.size()), names.data(), types.data(),
                                      static_cast<int32_t>(texts.records.size()), cells.data())))
    return 1;
  result->result_created = 1;
  result->result_columns = static_cast<int16_t>(names.size());
  if (setup.comparison()) build_caption_block(setup, f, result->caption);
  return 0;
}
