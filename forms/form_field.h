// One field of the entry form: what ENGCH says of it and its value as text and
// as number.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/engine/engine.h"
#include "tables/engch.h"
#include "tables/table_directory.h"

// ENGCH field 2; any other letter is a plain field.
enum class FieldClass : char {
  kPlain = ' ',
  kDerived = 'X',      // read from the pick table when editing ends
  kKeptOut = 'M',      // not on the lines; stored with the value it holds
  kComputed = 'A',     // computed from two other fields when the record is stored
  kAddableCode = 'Z',  // a code of the pick table, which may be added to it
  kCheckedCode = 'G',  // a code of the pick table, reported when it lacks it
  kPercentage = 'P',   // shown with "％" after the value
};

// The first letter of the field's type string.
enum class FieldType : char { kAlpha = 'A', kNumber = 'N', kMoney = '$', kDate = 'D', kShort = 'S' };

bool is_code_class(FieldClass c);
// Derived, kept out and computed fields have no line of their own.
bool is_hidden_class(FieldClass c);
// Number, money and short fields are edited with the number control.
bool is_number_type(FieldType t);

// A computed field: left and right are 1-based positions of the operands in the
// form, op 1 add, 2 subtract, 3 multiply, 4 divide.
struct FieldOperation {
  int left;
  int right;
  int op;
};

struct FormField {
  char name[25] = {};
  FieldClass field_class = FieldClass::kPlain;
  TableId pick_table = 0;
  uint8_t field_number = 0;
  // The letters of ENGCH field 4 as alphabet positions, ended by 0; read them
  // through the accessors below, by class.
  uint8_t letters[7] = {};
  char label[9] = {};
  FieldType type = FieldType::kAlpha;
  uint8_t width = 0;
  uint16_t column_width = 0;
  std::unique_ptr<char[]> text;  // width + 1 bytes
  // The value by type: number and money, date, short; alpha keeps its text.
  double number = 0;
  DateValue date = 0;
  int16_t short_value = 0;
  // A value that is not there: a date loaded blank or left empty, a number
  // loaded blank and left so; stored blank.
  bool blank = false;

  // Code fields: the pick table's fields the pick list shows, the key first (0-ended).
  const char* pick_columns() const { return reinterpret_cast<const char*>(letters); }
  // Code fields: the pick table's field that holds the code, 0 when none is named.
  FieldHandle pick_key() const { return letters[0]; }
  // Derived fields: the pick-table field whose value is taken, and the 1-based
  // position in the form of the field that holds the key.
  FieldHandle derived_from() const { return letters[0]; }
  int derived_key_position() const { return letters[1]; }
  FieldOperation operation() const { return {letters[0], letters[1], letters[2]}; }
};

// The code letters of ENGCH field 4 turned into numbers: "A" = 1, "B" = 2, ...
// up to the first NUL, "0" or other character, which ends the list.
void letters_to_positions(const char* letters, uint8_t out[7]);

// The field's class, pick table and label from its ENGCH entry; its letters
// are the caller's, which reads them by the class.
void take_engch_entry(const EngchEntry& entry, FormField* f);
