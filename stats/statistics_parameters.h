// What a named statistics keeps in STACOND: its parameters as three short
// texts, every value written as the character 'A' + value; and the time-basis
// texts of the dialogue's lists, which are not stored but follow from them.
#pragma once
#include <cstdint>

struct StoredParameters {
  int16_t grouping_field = -1;
  int16_t time_basis = 7;
  int16_t comparison_basis = 7;
  int16_t extra_count = 0;
  int16_t counted_fields[2] = {-1, -1};
  int16_t result_columns = 0;
  int16_t time_field = -1;
  int16_t date_field_count = 0;
  int16_t period_count = 0;
};

struct StoredTexts {
  char grouping[4];  // field 3: grouping field, time basis, comparison basis
  char counted[5];   // field 4: extra count, counted field 1, counted field 2, result columns
  char time[4];      // field 5: time field, date-field count, period count
};

StoredTexts encode_stored_statistics(const StoredParameters& p);
// false when a text is shorter than its values (nothing is set then).
bool decode_stored_statistics(const char* grouping, const char* counted, const char* time, StoredParameters* out);

// The list text of a time basis (0..6: "按每天  统计" ..), or of a year's months
// or quarters when period_count is 12 or 4; "" for a table without dates (7).
const char* time_basis_text(int16_t period_count, int16_t time_basis);
