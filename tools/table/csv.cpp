/*
 * Parses and writes comma-separated text. The reader takes its bytes through peek and skip, which
 * hide whether they come from a string or a refilled file buffer. Each call of next continues
 * where the last one stopped, so position and line count carry over between records. csv_parse
 * runs that loop over a whole text, while csv_line builds a row from cells that csv_quote has made
 * readable again.
 */
#include "tools/table/csv.h"

CsvReader::CsvReader(FILE* file) : file_(file) {}

CsvReader::CsvReader(const std::string& text) : text_(&text) {}

// Consumed bytes are dropped only when a refill is needed, so at_ restarts at 0. On false, fewer
// than want bytes remain, but those can still be read.
bool CsvReader::fill(size_t want) {
  if (buffer_.size() - at_ >= want) return true;
  if (!file_) return false;
  buffer_.erase(0, at_);
  at_ = 0;
  char chunk[65536];
  while (buffer_.size() < want) {
    const size_t n = std::fread(chunk, 1, sizeof chunk, file_);
    if (n == 0) {
      if (std::ferror(file_)) read_error_ = true;
      return false;
    }
    buffer_.append(chunk, n);
  }
  return true;
}

int CsvReader::peek(size_t ahead) {
  // The unsigned cast keeps a 0xFF byte apart from the -1 that means the end.
  if (text_) return pos_ + ahead < text_->size() ? static_cast<unsigned char>((*text_)[pos_ + ahead]) : -1;
  return fill(ahead + 1) ? static_cast<unsigned char>(buffer_[at_ + ahead]) : -1;
}

void CsvReader::skip(size_t n) {
  if (text_)
    pos_ += n;
  else
    at_ += n;
}

bool CsvReader::next(CsvRecord* record, std::string* error) {
  if (!started_) {
    started_ = true;
    // A byte-order mark of editors.
    if (peek(0) == 0xEF && peek(1) == 0xBB && peek(2) == 0xBF) skip(3);
  }
  while (peek(0) >= 0) {
    record->line = line_;
    record->cells.clear();
    std::string cell;
    bool quoted_cell = false;
    for (;;) {
      const int c = peek(0);
      if (c < 0) {
        record->cells.push_back(cell);
        break;
      }
      // A quote opens a quoted cell only as its first character; in ab"c it is kept as text.
      if (c == '"' && cell.empty() && !quoted_cell) {
        quoted_cell = true;
        skip(1);
        for (;;) {
          const int q = peek(0);
          if (q < 0) {
            if (error) *error = "line " + std::to_string(record->line) + ": quote not closed";
            return false;
          }
          if (q == '"') {
            if (peek(1) == '"') {
              cell += '"';
              skip(2);
              continue;
            }
            skip(1);
            break;
          }
          // Breaks inside quotes count too, so the next record gets its true line number.
          if (q == '\n') ++line_;
          cell += static_cast<char>(q);
          skip(1);
        }
        const int after = peek(0);
        if (after >= 0 && after != ',' && after != '\n' && after != '\r') {
          if (error) *error = "line " + std::to_string(line_) + ": text after a closing quote";
          return false;
        }
        continue;
      }
      if (c == ',') {
        record->cells.push_back(cell);
        cell.clear();
        quoted_cell = false;
        skip(1);
      } else if (c == '\r' && peek(1) == '\n') {
        record->cells.push_back(cell);
        skip(2);
        ++line_;
        break;
      } else if (c == '\n') {
        record->cells.push_back(cell);
        skip(1);
        ++line_;
        break;
      } else {
        cell += static_cast<char>(c);
        skip(1);
      }
    }
    // quoted_cell still describes the only cell here, so a line holding just "" is returned as a
    // record.
    const bool empty_line = record->cells.size() == 1 && record->cells[0].empty() && !quoted_cell;
    if (!empty_line) return true;
  }
  // The empty error tells the end from bad text. A failed read can also end here, so file callers
  // need read_error().
  if (error) error->clear();
  return false;
}

bool csv_parse(const std::string& text, std::vector<CsvRecord>* records, std::string* error) {
  records->clear();
  CsvReader reader(text);
  CsvRecord record;
  std::string why;
  while (reader.next(&record, &why)) records->push_back(record);
  // Records read before the bad one stay in *records.
  if (!why.empty()) {
    if (error) *error = why;
    return false;
  }
  return true;
}

std::string csv_quote(const std::string& cell) {
  // A cell that begins with the bytes of a byte-order mark is quoted too: at
  // the start of a file a reader would take them for the mark and drop them.
  bool needs = cell.find_first_of(",\"\r\n") != std::string::npos ||
               (!cell.empty() && (cell.front() == ' ' || cell.back() == ' ')) || cell.rfind("\xEF\xBB\xBF", 0) == 0;
  if (!needs) return cell;
  // For example, a"b becomes "a""b".
  std::string out = "\"";
  for (char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string csv_line(const CsvRow& cells) {
  // A row of one empty cell would be an empty line, which readers skip.
  if (cells.size() == 1 && cells[0].empty()) return "\"\"\n";
  // A row without cells gives a bare line break, which the reader skips.
  std::string out;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i) out += ',';
    out += csv_quote(cells[i]);
  }
  out += '\n';
  return out;
}
