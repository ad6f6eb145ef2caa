// Values of table fields as the tools read and write them: UTF-8 text in, the
// field's own type out. Alpha texts are GB2312 in the tables; dates are
// written YYYY-MM-DD and read as YYYY-MM-DD or YYYY.MM.DD; an empty cell is a
// blank value.
#pragma once
#include <string>

#include "platform/engine/engine.h"

struct CellValue {
  char type = 'A';  // 'A', 'N' (also for "$"), 'S', 'D'
  bool blank = true;
  std::string text;  // GB2312, alpha fields
  double number = 0;
  short integer = 0;
  DateValue date = 0;
};

// Parses a UTF-8 cell for a field of the type string type ("A20", "N", "$", "S", "D").
// False with the reason in *why.
bool parse_cell(const char* type, const std::string& utf8, CellValue* out, std::string* why);
// Puts the value into the record buffer; the engine's code.
short put_cell(RecordHandle record, FieldHandle field, const CellValue& value);
// Reads a field as UTF-8 text (empty for a blank value); the engine's code.
short get_cell(RecordHandle record, FieldHandle field, const char* type, std::string* utf8);
