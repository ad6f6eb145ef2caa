// With --results DIR every result table a query or a statistics fills is kept,
// before it is deleted, as a UTF-8 CSV file DIR/query-NNNN.csv (or
// statistics-NNNN.csv) with the Chinese labels as its header row, numbered from
// 0 in the order filled, one numbering per kind.
#pragma once
#include <string>

// Wires the result-table hook to CSV files in dir (an existing directory).
void write_result_tables_to(const std::string& dir);
// The file name of result n of a kind.
std::string result_table_name(const std::string& dir, const char* kind, unsigned n);
