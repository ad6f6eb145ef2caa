// One value of a test table's row, typed like the engine's fields, and how it
// goes into a record buffer.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/engine.h"

struct Cell {
  char type;  // 'A' text, 'N' number, 'S' short, 'D' date (y, m, d in number/short), '-' blank
  std::string text;
  double number = 0;
  int month = 0, day = 0;
};
inline Cell A(const std::string& t) { return Cell{'A', t}; }
inline Cell N(double v) { return Cell{'N', "", v}; }
inline Cell S(int v) { return Cell{'S', "", static_cast<double>(v)}; }
inline Cell D(int y, int m, int d) { return Cell{'D', "", static_cast<double>(y), m, d}; }
inline Cell Blank() { return Cell{'-', ""}; }

// Puts the cell into field f of r, a text as it stands; a test failure when the engine refuses it.
void put_cell(RecordHandle r, FieldHandle f, const Cell& c);

// Every record of a table in its order, as the texts of its fields: a text as
// it stands, a short or a date as its number, a number with %g. False when the
// table cannot be opened.
bool table_texts(const char* table, std::vector<std::vector<std::string>>* rows);
