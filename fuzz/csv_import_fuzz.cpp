// Random CSV files through the import's reader, from a file and from a text
// (both must read the same records), every record written out again and read
// back to the same cells, and every cell parsed for each field type.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/table/cell_value.h"
#include "tools/table/csv.h"

namespace {

std::vector<CsvRecord> read_all(CsvReader& reader, std::string* error) {
  std::vector<CsvRecord> out;
  CsvRecord record;
  while (reader.next(&record, error)) out.push_back(record);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string text_error, file_error;
  CsvReader from_text(text);
  const std::vector<CsvRecord> records = read_all(from_text, &text_error);
  FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  if (!file) return 0;
  CsvReader from_file(file);
  const std::vector<CsvRecord> again = read_all(from_file, &file_error);
  std::fclose(file);
  if (text_error != file_error || again.size() != records.size()) std::abort();
  for (size_t i = 0; i < records.size(); ++i)
    if (again[i].cells != records[i].cells || again[i].line != records[i].line) std::abort();
  if (!text_error.empty()) return 0;
  // What the export writes reads back as it was.
  std::string written;
  for (const CsvRecord& r : records) written += csv_line(r.cells);
  std::vector<CsvRecord> back;
  std::string error;
  if (!csv_parse(written, &back, &error) || back.size() != records.size()) std::abort();
  for (size_t i = 0; i < records.size(); ++i)
    if (back[i].cells != records[i].cells) std::abort();
  for (const CsvRecord& r : records) {
    for (const std::string& cell : r.cells) {
      for (const char* type : {"A8", "A255", "N", "$", "S", "D"}) {
        CellValue value;
        std::string why;
        (void)parse_cell(type, cell, &value, &why);
      }
    }
  }
  return 0;
}
