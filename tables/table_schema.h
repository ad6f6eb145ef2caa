// A table opened by its number with what its fields are: English names and type
// strings from the engine, and from ENGCH the kind letter, number, letter code
// and Chinese label of each. The base of the queries and statistics; a report holds one.
#pragma once
#include <cstdint>

#include "platform/engine/engine.h"
#include "tables/open_table.h"
#include "tables/table_directory.h"

constexpr int kSchemaMaxFields = 35;

struct FieldInfo {
  char name[25];
  char type[5];
  char kind;
  int16_t number;
  char label[9];
  char code[7];
};

class TableSchema {
 public:
  explicit TableSchema(TableId table_id);
  virtual ~TableSchema();
  TableSchema(const TableSchema&) = delete;
  TableSchema& operator=(const TableSchema&) = delete;

  // Opens the table and reads every ENGCH attribute of its fields (exact names).
  // 0, or 1 after an error was shown.
  int16_t schema_open_full();
  // Opens the table and reads only the labels (names matched without their last character).
  int16_t schema_open();
  // Closes the table; 0, or 1 when the engine reported a failure (shown).
  int16_t schema_close();
  bool is_open() const { return table_.is_open(); }
  TableHandle table() const { return table_.table(); }
  RecordHandle record() const { return table_.record(); }
  void schema_field(int i, FieldInfo* out) const;

  TableId table_id;
  FieldInfo fields[kSchemaMaxFields];
  int16_t field_count;

 private:
  int16_t open_and_read_fields();
  // Reads one entry of every field from ENGCH with read; 0, or 1 after an error was shown.
  int16_t read_engch(int16_t (TableSchema::*read)(const OpenTable& engch, FieldInfo& f));
  // Every attribute of the field's own ENGCH entry (exact name).
  int16_t read_attributes(const OpenTable& engch, FieldInfo& f);
  // The label of the first entry whose name starts as the field's does without its last character.
  int16_t read_label(const OpenTable& engch, FieldInfo& f);

  OpenTable table_;
};

// The decimal number after the first character of a type string (20 for "A20", 0 for "N").
int32_t type_width(const char* type);
// Columns a value of the type takes on the screen: 10 for "N", "$" and "D", 6 for
// "S", the width of an alpha type (1 to 255).
uint8_t display_width(const char* type);
