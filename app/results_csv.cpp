/*
 * Turns each result table handed to the hook into CSV text in memory, then writes it to the next
 * numbered file in the chosen folder. write_result_tables_to must run first, since it sets the
 * folder and installs the hook. The folder and the per-kind counters are kept between calls.
 */
#include "app/results_csv.h"

#include <cstdio>
#include <map>
#include <string>

#include "app/result_numbering.h"
#include "platform/dos/encoding.h"
#include "platform/dos/private_file.h"
#include "platform/engine/engine.h"
#include "query/result_table_hook.h"
#include "tools/table/cell_value.h"
#include "tools/table/csv.h"

namespace {

std::string g_dir;
std::map<std::string, unsigned> g_counts;

// The table as CSV text after what *out holds; false when the engine refused a step.
bool table_csv(const char* table, const char* const* labels, int16_t count, std::string* out) {
  CsvRow header;
  for (int16_t i = 0; i < count; ++i) {
    std::string label;
    gb2312_to_utf8(labels[i] ? labels[i] : "", &label);
    header.push_back(label);
  }
  *out += csv_line(header);
  TableHandle t = 0;
  if (table_open(table, &t, 0, 0) != 0) return false;
  RecordHandle r = 0;
  short fields = 0;
  bool ok = recbuf_open(t, &r) == 0 && table_field_count(t, &fields) == 0;
  char types[35][8] = {};
  for (short f = 1; ok && f <= fields && f <= 35; ++f) ok = field_type(t, f, sizeof types[0], types[f - 1]) == 0;
  // A failed step above starts rc at 1, so the walk is skipped and the table is still closed.
  for (short rc = ok ? record_first(t) : 1; ok && rc == 0; rc = record_next(t)) {
    ok = record_get(t, r) == 0;
    CsvRow row;
    for (short f = 1; ok && f <= fields && f <= 35; ++f) {
      std::string cell;
      ok = get_cell(r, f, types[f - 1], &cell) == 0;
      row.push_back(cell);
    }
    if (ok) *out += csv_line(row);
  }
  table_close(t);
  return ok;
}

// The mark that tells spreadsheets (LibreOffice, Excel) the file is UTF-8;
// without it they show the Chinese headers as mojibake.
const char kUtf8Mark[] = "\xEF\xBB\xBF";

void keep_result(const char* kind, const char* table, const char* const* labels, int16_t count) {
  std::string text = kUtf8Mark;
  // Numbered on after what an earlier run left in the folder.
  auto known = g_counts.find(kind);
  // The folder is scanned only at a kind's first result: if query-0003.csv is the highest there,
  // the counter starts at 4, this file gets 0004 and 5 is kept for the next. A number is used up
  // even when the read or write fails.
  if (known == g_counts.end()) known = g_counts.emplace(kind, next_result_number(g_dir, kind, ".csv")).first;
  const std::string path = result_table_name(g_dir, kind, known->second++);
  if (!table_csv(table, labels, count, &text)) {
    std::fprintf(stderr, u8"storedoc: cannot read the result %s for %s\n", table, path.c_str());
    return;
  }
  FILE* f = private_file_fopen(path.c_str(), "wb");
  const bool written = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose flushes buffered bytes, so a full disk may show only here; clearing f makes the line
  // below report it.
  if (f && std::fclose(f) != 0) f = nullptr;
  if (!written || !f) std::fprintf(stderr, u8"storedoc: cannot write %s\n", path.c_str());
}

}  // namespace

std::string result_table_name(const std::string& dir, const char* kind, unsigned n) {
  char name[64];
  std::snprintf(name, sizeof name, "%s-%04u.csv", kind, n);
  return dir + "/" + name;
}

void write_result_tables_to(const std::string& dir) {
  g_dir = dir;
  g_counts.clear();
  set_result_table_hook(dir.empty() ? nullptr : &keep_result);
}
