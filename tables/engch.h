// ENGCH, the table that tells each field of the suite's tables its kind letter,
// number (a pick or source table), letter code and Chinese label, read by the
// field's English name. The holder opens ENGCH (table_name (kEngch)); these
// read it. Results are the engine's codes, not shown: the caller decides which
// failures end its reading.
#pragma once
#include <cstdint>

#include "platform/engine/engine.h"
#include "tables/error_code.h"
#include "tables/open_table.h"

namespace engch_field {
constexpr FieldHandle kName = 1, kKind = 2, kNumber = 3, kLetters = 4, kLabel = 5;
}

// What ENGCH says of one field name.
struct EngchEntry {
  char kind = 0;
  int16_t number = 0;
  char code[7] = {};
  char label[9] = {};
};

// Makes the entry of exactly this name the current record of engch; 89 for a
// name ENGCH does not hold.
ErrorCode engch_find(const OpenTable& engch, const char* name);

// One part of the current entry.
ErrorCode engch_kind(const OpenTable& engch, char* kind);
ErrorCode engch_number(const OpenTable& engch, int16_t* number);
ErrorCode engch_code(const OpenTable& engch, char (&code)[7]);
ErrorCode engch_label(const OpenTable& engch, char (&label)[9]);

// The entry of exactly this name, read in field order up to the first failure.
ErrorCode engch_entry(const OpenTable& engch, const char* name, EngchEntry* out);
