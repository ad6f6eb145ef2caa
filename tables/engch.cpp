/*
 * Looks up a field name in ENGCH and reads the parts of the entry found. The part readers take
 * whatever the table's record buffer holds, so engch_find() has to succeed first; engch_entry()
 * does both in order.
 */
#include "tables/engch.h"

using namespace engch_field;

ErrorCode engch_find(const OpenTable& engch, const char* name) {
  if (const ErrorCode e = put_alpha(engch.record(), kName, name)) return e;
  if (const ErrorCode e = search_field(engch.table(), engch.record(), kName, 0)) return e;
  return record_get(engch.table(), engch.record());
}

ErrorCode engch_kind(const OpenTable& engch, char* kind) {
  char letter[2] = {};
  const ErrorCode e = get_alpha(engch.record(), kKind, sizeof letter, letter);
  *kind = letter[0];
  return e;
}

ErrorCode engch_number(const OpenTable& engch, int16_t* number) { return get_short(engch.record(), kNumber, number); }

// The array reference fixes sizeof code at 7; with a plain char pointer it would be the size of
// the pointer.
ErrorCode engch_code(const OpenTable& engch, char (&code)[7]) {
  return get_alpha(engch.record(), kLetters, sizeof code, code);
}

ErrorCode engch_label(const OpenTable& engch, char (&label)[9]) {
  return get_alpha(engch.record(), kLabel, sizeof label, label);
}

ErrorCode engch_entry(const OpenTable& engch, const char* name, EngchEntry* out) {
  // After a failure the members not yet read keep what *out held before.
  if (const ErrorCode e = engch_find(engch, name)) return e;
  if (const ErrorCode e = engch_kind(engch, &out->kind)) return e;
  if (const ErrorCode e = engch_number(engch, &out->number)) return e;
  if (const ErrorCode e = engch_code(engch, out->code)) return e;
  return engch_label(engch, out->label);
}
