/*
 * Packs statistics parameters into three short texts and unpacks them, one character per value in
 * an order both directions must share, and picks the list text of a time basis.
 */
#include "stats/statistics_parameters.h"

#include <cstring>

namespace {

const char* const kBasisTexts[7] = {"按每天  统计", "按每周  统计", "按每半月统计", "按每月  统计",
                                    "按每季  统计", "按每半年统计", "按每年  统计"};

// -1 becomes '@', 0 'A' and 7 'H'; -65 would give the terminating 0 and cut the text short.
char code(int16_t value) { return static_cast<char>('A' + value); }
// Going through unsigned char keeps high bytes positive: byte 200 gives 135.
int16_t value(char c) { return static_cast<int16_t>(static_cast<unsigned char>(c) - 'A'); }

}  // namespace

StoredTexts encode_stored_statistics(const StoredParameters& p) {
  // The zeroing supplies each text's terminator, as the loops leave the last byte untouched.
  StoredTexts t{};
  const int16_t g[3] = {p.grouping_field, p.time_basis, p.comparison_basis};
  const int16_t c[4] = {p.extra_count, p.counted_fields[0], p.counted_fields[1], p.result_columns};
  const int16_t d[3] = {p.time_field, p.date_field_count, p.period_count};
  for (int i = 0; i < 3; ++i) t.grouping[i] = code(g[i]);
  for (int i = 0; i < 4; ++i) t.counted[i] = code(c[i]);
  for (int i = 0; i < 3; ++i) t.time[i] = code(d[i]);
  return t;
}

bool decode_stored_statistics(const char* grouping, const char* counted, const char* time, StoredParameters* out) {
  if (!grouping || !counted || !time || std::strlen(grouping) < 3 || std::strlen(counted) < 4 || std::strlen(time) < 3)
    return false;
  out->grouping_field = value(grouping[0]);
  out->time_basis = value(grouping[1]);
  out->comparison_basis = value(grouping[2]);
  out->extra_count = value(counted[0]);
  out->counted_fields[0] = value(counted[1]);
  out->counted_fields[1] = value(counted[2]);
  out->result_columns = value(counted[3]);
  out->time_field = value(time[0]);
  out->date_field_count = value(time[1]);
  out->period_count = value(time[2]);
  return true;
}

const char* time_basis_text(int16_t period_count, int16_t time_basis) {
  // The period count wins over the basis: 12 with basis 0 still gives the text for months.
  if (period_count == 12) return "按每年度月份统计";
  if (period_count == 4) return "按每年度季度统计";
  return time_basis >= 0 && time_basis < 7 ? kBasisTexts[time_basis] : "";
}
