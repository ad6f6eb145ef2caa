// A small CSV reader and writer for the table files of the tools: fields
// separated by commas, quoted with double quotes (a doubled quote stands for
// one), quoted fields may hold commas and line breaks. Lines end in LF or CR LF.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

using CsvRow = std::vector<std::string>;

struct CsvRecord {
  int line;  // line of the text where the record starts, from 1
  CsvRow cells;
};

// Reads records one at a time from a file (streaming: memory for one record
// and a buffer) or from a text, with the grammar above. A record made of one
// empty line is skipped.
class CsvReader {
 public:
  explicit CsvReader(FILE* file);               // not closed here
  explicit CsvReader(const std::string& text);  // kept by the caller while reading
  // The next record; false at the end (*error empty) or on bad text (*error names the line).
  bool next(CsvRecord* record, std::string* error);
  // Whether reading the file failed (the end came early).
  bool read_error() const { return read_error_; }

 private:
  bool fill(size_t want);
  int peek(size_t ahead);  // the byte ahead of the position, -1 past the end
  void skip(size_t n);

  FILE* file_ = nullptr;
  const std::string* text_ = nullptr;
  size_t pos_ = 0;      // in text_
  std::string buffer_;  // of file_
  size_t at_ = 0;
  int line_ = 1;
  bool started_ = false;
  bool read_error_ = false;
};

// Splits text into records. A record made of one empty line is skipped.
// False on a quote that is never closed or text after a closing quote; *error
// then names the line.
bool csv_parse(const std::string& text, std::vector<CsvRecord>* records, std::string* error);

// One cell quoted when it needs it (comma, quote, CR, LF, or leading/trailing blank).
std::string csv_quote(const std::string& cell);
// A whole line, cells joined by commas, ending in LF; a lone empty cell is
// written quoted, so that the line is not taken for an empty one.
std::string csv_line(const CsvRow& cells);
