/*
 * Groups field classes and types for the form, and fills a field from its ENGCH entry.
 */
#include "forms/form_field.h"

#include <cstring>

bool is_code_class(FieldClass c) { return c == FieldClass::kAddableCode || c == FieldClass::kCheckedCode; }

bool is_hidden_class(FieldClass c) {
  return c == FieldClass::kDerived || c == FieldClass::kKeptOut || c == FieldClass::kComputed;
}

bool is_number_type(FieldType t) { return t == FieldType::kNumber || t == FieldType::kMoney || t == FieldType::kShort; }

void letters_to_positions(const char* letters, uint8_t out[7]) {
  std::memset(out, 0, 7);
  // Stopping at six letters leaves the seventh byte 0, so the list is always ended; "aC0B" gives
  // 1, 3 and then zeros.
  for (int i = 0; i < 6 && letters[i]; ++i) {
    const char c = letters[i];
    if (c >= 'A' && c <= 'Z')
      out[i] = static_cast<uint8_t>(c - 'A' + 1);
    else if (c >= 'a' && c <= 'z')
      out[i] = static_cast<uint8_t>(c - 'a' + 1);
    else
      break;  // "0" (or anything else) ends the list
  }
}

void take_engch_entry(const EngchEntry& entry, FormField* f) {
  f->field_class = static_cast<FieldClass>(entry.kind);
  f->pick_table = entry.number;
  // Copies all nine bytes, so the entry's label must be at least that long.
  std::memcpy(f->label, entry.label, sizeof f->label);
}
