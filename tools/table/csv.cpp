/*
 * Reads CSV text byte by byte into records and writes cells back as lines, with csv_line leaving
 * the quoting of each cell to csv_quote. Bytes outside ASCII pass through as they are, so UTF-8
 * needs no decoding.
 */
#include "tools/table/csv.h"

// On failure records keeps those finished before the bad one, so a caller must go by the result.
bool csv_parse(const std::string& text, std::vector<CsvRecord>* records, std::string* error) {
  records->clear();
  size_t i = 0;
  const size_t n = text.size();
  int line = 1;
  if (n >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;  // a byte-order mark of editors
  while (i < n) {
    // The line is noted before the cells are read, since line breaks in quoted cells move the
    // counter on.
    CsvRecord record{line, {}};
    std::string cell;
    bool quoted_cell = false;
    bool ended = false;
    while (!ended) {
      // The end of the text closes a record as a line end would: "a," gives two cells, the second
      // empty.
      if (i >= n) {
        record.cells.push_back(cell);
        break;
      }
      char c = text[i];
      // A quote in the middle of an unquoted cell, as in 5"x, is plain data.
      if (c == '"' && cell.empty() && !quoted_cell) {
        quoted_cell = true;
        ++i;
        for (;;) {
          if (i >= n) {
            if (error) *error = "line " + std::to_string(record.line) + ": quote not closed";
            return false;
          }
          if (text[i] == '"') {
            if (i + 1 < n && text[i + 1] == '"') {
              cell += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (text[i] == '\n') ++line;
          cell += text[i++];
        }
        if (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
          if (error) *error = "line " + std::to_string(line) + ": text after a closing quote";
          return false;
        }
        continue;
      }
      if (c == ',') {
        record.cells.push_back(cell);
        cell.clear();
        quoted_cell = false;
        ++i;
      } else if (c == '\r' && i + 1 < n && text[i + 1] == '\n') {
        record.cells.push_back(cell);
        i += 2;
        ++line;
        ended = true;
      } else if (c == '\n') {
        record.cells.push_back(cell);
        ++i;
        ++line;
        ended = true;
      } else {
        cell += c;
        ++i;
      }
    }
    // quoted_cell tells a line holding just "" from an empty line: the first is kept as one empty
    // cell.
    bool empty_line = record.cells.size() == 1 && record.cells[0].empty() && !quoted_cell;
    if (!empty_line) records->push_back(std::move(record));
  }
  return true;
}

std::string csv_quote(const std::string& cell) {
  bool needs = cell.find_first_of(",\"\r\n") != std::string::npos ||
               (!cell.empty() && (cell.front() == ' ' || cell.back() == ' '));
  if (!needs) return cell;
  std::string out = "\"";
  for (char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string csv_line(const CsvRow& cells) {
  std::string out;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i) out += ',';
    out += csv_quote(cells[i]);
  }
  out += '\n';
  return out;
}
