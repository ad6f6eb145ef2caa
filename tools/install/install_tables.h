// Builds the tables of a fresh installation from the data sources: one file
// per table (data/tables/NAME.tbl) with its directory category, key flag,
// fields and rows.
//
//   # comment
//   table GOODS
//   category 3          1 SYSTEM/, 2 CODE/, 3 DATA/, 0 the installation directory
//   key 1               1: the first field is a unique key; 0: records in insertion order
//   field GOODSNO A8    one line per field: name and type string (A<n>, N, $, S, D)
//   rows
//   GOODSNO,...         UTF-8 CSV: a header row naming the fields, then the records
//
// Texts become GB2312, dates are YYYY-MM-DD or YYYY.MM.DD, empty cells are blank.
#pragma once
#include <string>
#include <vector>

struct TableSource {
  std::string name;
  char category = '0';
  bool keyed = false;
  std::vector<std::string> field_names;
  std::vector<std::string> field_types;
  std::string rows_text;  // the CSV part, header row first
  int rows_line = 0;      // line of the file where the CSV part starts
};

// Reads one table source; false with the reason (and line) in *error.
bool read_table_source(const std::string& path, TableSource* out, std::string* error);

// The directory of a category inside the installation: "SYSTEM/", "CODE/", "DATA/" or "".
const char* category_directory(char category);

// Creates SYSTEM/, CODE/, DATA/ and FLOPPY/ in install_dir and every table of
// data_dir (*.tbl) with its rows, replacing tables that are already there.
// The code and business tables are protected with password1, the system tables
// and USER with password2 (both are registered with the engine as well).
// The engine must be started. False with the reason in *error.
bool install_tables(const std::string& data_dir, const std::string& install_dir, const char* password1,
                    const char* password2, std::string* error);
