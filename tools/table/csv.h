// A small CSV reader and writer for the table files of the tools: fields
// separated by commas, quoted with double quotes (a doubled quote stands for
// one), quoted fields may hold commas and line breaks. Lines end in LF or CR LF.
#pragma once
#include <string>
#include <vector>

using CsvRow = std::vector<std::string>;

struct CsvRecord {
  int line;  // line of the text where the record starts, from 1
  CsvRow cells;
};

// Splits text into records. A record made of one empty line is skipped.
// False on a quote that is never closed or text after a closing quote; *error
// then names the line.
bool csv_parse(const std::string& text, std::vector<CsvRecord>* records, std::string* error);

// One cell quoted when it needs it (comma, quote, CR, LF, or leading/trailing blank).
std::string csv_quote(const std::string& cell);
// A whole line, cells joined by commas, ending in LF.
std::string csv_line(const CsvRow& cells);
