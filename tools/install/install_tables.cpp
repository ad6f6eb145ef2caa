/*
 * Turns the text sources of a data directory into engine tables. For each source,
 * read_table_source parses the head lines and keeps the CSV part as raw text; install_one then
 * checks that text, creates the table, fills it and protects it. The work stops at the first
 * failure, and tables finished before it stay on disk. The layouts file is written last, so it
 * appears only after every source has been installed. The engine must be running throughout, since
 * the passwords are registered with it before the first table is made.
 */
#include "tools/install/install_tables.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/engine/engine.h"
#include "tables/open_table.h"
#include "tools/table/cell_value.h"
#include "tools/table/csv.h"

namespace {

bool valid_type(const std::string& type) {
  if (type == "N" || type == "$" || type == "S" || type == "D") return true;
  if (type.size() < 2 || type[0] != 'A') return false;
  if (!std::all_of(type.begin() + 1, type.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  // At most four digits reach stoi, so a long digit string cannot make it throw. A255 passes,
  // while A0 and A256 are refused.
  int width = std::stoi(type.substr(1, 4));
  return width >= 1 && width <= 255;
}

// Appends the rows of a table through the holder's record buffer.
short append_row(const OpenTable& table, const std::vector<CellValue>& values) {
  // The same record buffer serves every row, so it is emptied before the new cells go in.
  short rc = recbuf_empty(table.record());
  // Field handles count from 1: values[0] goes into field 1. The first engine error ends the loop
  // and is returned without appending.
  for (size_t f = 0; rc == 0 && f < values.size(); ++f)
    rc = put_cell(table.record(), static_cast<FieldHandle>(f + 1), values[f]);
  if (rc == 0) rc = record_append(table.table(), table.record());
  return rc;
}

// Works in two stages: the whole CSV text is parsed and converted in memory, and only then is the
// disk touched. A wrong header, cell count or value therefore leaves an older table of that name
// as it was.
bool install_one(const TableSource& source, const std::string& install_dir, const char* password1,
                 const char* password2, std::string* error) {
  const std::string where = source.name + ".tbl";
  std::string table = install_dir + "/" + category_directory(source.category) + source.name;
  std::vector<CsvRecord> records;
  std::string why;
  if (!csv_parse(source.rows_text, &records, &why)) {
    *error = where + ": " + why;
    return false;
  }
  // The comparison is exact, in names, number and order, because cells are later matched to fields
  // by position alone.
  if (records.empty() || records[0].cells != source.field_names) {
    *error = where + ": the header row after 'rows' must name the fields in order";
    return false;
  }
  std::vector<std::vector<CellValue>> rows;
  for (size_t r = 1; r < records.size(); ++r) {
    const CsvRecord& rec = records[r];
    std::string line = where + " line " + std::to_string(source.rows_line + rec.line - 1);
    if (rec.cells.size() != source.field_names.size()) {
      *error = line + ": " + std::to_string(rec.cells.size()) + " cells for " +
               std::to_string(source.field_names.size()) + " fields";
      return false;
    }
    std::vector<CellValue> values(rec.cells.size());
    for (size_t f = 0; f < rec.cells.size(); ++f) {
      if (!parse_cell(source.field_types[f].c_str(), rec.cells[f], &values[f], &why)) {
        *error = line + ", field " + source.field_names[f] + ": " + why;
        return false;
      }
    }
    rows.push_back(std::move(values));
  }

  // From here rc carries the first engine error forward: each later step runs only while it is 0,
  // and one message covers looking, deleting and creating.
  short exists = 0;
  short rc = table_exists(table.c_str(), &exists);
  if (rc == 0 && exists) rc = table_delete(table.c_str());
  // These arrays only point into the strings of source, which must stay unchanged until the create
  // call returns.
  std::vector<const char*> names, types;
  for (size_t f = 0; f < source.field_names.size(); ++f) {
    names.push_back(source.field_names[f].c_str());
    types.push_back(source.field_types[f].c_str());
  }
  if (rc == 0)
    rc = table_create_keyed(table.c_str(), static_cast<short>(names.size()), names.data(), types.data(),
                            source.keyed ? 1 : 0);
  if (rc) {
    *error = where + ": cannot create " + table + ": engine code " + std::to_string(rc);
    return false;
  }
  {
    // The block ends the writer's life before table_protect works on the same table.
    OpenTable writer;
    rc = writer.open(table.c_str());
    // rows[r] came from records[r + 1], since records[0] is the header; the error message needs
    // that shift to name the right line.
    for (size_t r = 0; rc == 0 && r < rows.size(); ++r) {
      rc = append_row(writer, rows[r]);
      if (rc) {
        *error = where + " line " + std::to_string(source.rows_line + records[r + 1].line - 1) +
                 ": the table refused the record: engine code " + std::to_string(rc);
        return false;
      }
    }
    // Closed explicitly so that an error at closing is reported as a failed write.
    if (rc == 0) rc = writer.close();
    if (rc) {
      *error = where + ": writing " + table + " failed: engine code " + std::to_string(rc);
      return false;
    }
  }
  const char* password = nullptr;
  if (source.category == '2' || source.category == '3') password = password1;
  // Comes second on purpose: a USER table in category 3 first gets password1 and then password2 in
  // its place. A category 0 table with another name keeps the null pointer and is left
  // unprotected.
  if (source.category == '1' || source.name == "USER") password = password2;
  if (password && *password) {
    rc = table_protect(table.c_str(), password);
    if (rc) {
      *error = where + ": cannot protect " + table + ": engine code " + std::to_string(rc);
      return false;
    }
  }
  return true;
}

}  // namespace

const char* category_directory(char category) {
  switch (category) {
    case '1': return "SYSTEM/";
    case '2': return "CODE/";
    case '3': return "DATA/";
    default: return "";
  }
}

// The head lines may come in any order, but 'rows' ends them, and the rest of the file is taken as
// it stands. An unknown or malformed line is an error, not skipped.
bool read_table_source(const std::string& path, TableSource* out, std::string* error) {
  *out = TableSource{};
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path;
    return false;
  }
  std::string file = std::filesystem::path(path).filename().string();
  std::string line;
  int number = 0;
  // Category '0' and key false are both legal values and the defaults, so these flags are needed
  // to tell a missing line from a written one.
  bool have_category = false, have_key = false;
  while (std::getline(in, line)) {
    ++number;
    // The file is opened in binary mode, so a line ending in CR LF still carries its CR here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // Words that are missing stay empty, and rest catches whatever follows the third word; the
    // tests below use both to refuse short or overlong lines.
    std::istringstream words(line);
    std::string word, a, b, rest;
    words >> word >> a >> b;
    std::getline(words, rest);
    std::string at = file + " line " + std::to_string(number) + ": ";
    if (word == "rows") {
      out->rows_line = number + 1;
      std::ostringstream body;
      body << in.rdbuf();
      out->rows_text = body.str();
      break;
    }
    if (word == "table" && !a.empty() && b.empty()) {
      out->name = a;
    } else if (word == "category" && a.size() == 1 && a[0] >= '0' && a[0] <= '3' && b.empty()) {
      out->category = a[0];
      have_category = true;
    } else if (word == "key" && (a == "0" || a == "1") && b.empty()) {
      out->keyed = a == "1";
      have_key = true;
    } else if (word == "field" && !a.empty() && a.size() <= 24 && valid_type(b) &&
               rest.find_first_not_of(" \t") == std::string::npos) {
      // Names and types are added in pairs, so the same index in both lists means the same field.
      out->field_names.push_back(a);
      out->field_types.push_back(b);
    } else {
      *error = at + "expected 'table NAME', 'category 0-3', 'key 0|1', 'field NAME TYPE' or 'rows'";
      return false;
    }
  }
  // rows_line is at least 2 once a 'rows' line was seen, so 0 means there was none.
  if (out->name.empty() || !have_category || !have_key || out->field_names.empty() || out->rows_line == 0) {
    *error = file + ": needs a table name, a category, a key flag, fields and a 'rows' line";
    return false;
  }
  if (out->field_names.size() > 255) {
    *error = file + ": more than 255 fields";
    return false;
  }
  return true;
}

bool install_tables(const std::string& data_dir, const std::string& install_dir, const char* password1,
                    const char* password2, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const char* sub : {"SYSTEM", "CODE", "DATA", "FLOPPY"}) {
    fs::create_directories(fs::path(install_dir) / sub, ec);
    // Sets the mode also on a folder that was already there, since create_directories reports no
    // error for it.
    if (!ec) fs::permissions(fs::path(install_dir) / sub, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (ec) {
      *error = "cannot create " + (fs::path(install_dir) / sub).string() + ": " + ec.message();
      return false;
    }
  }
  std::vector<std::string> sources;
  for (fs::directory_iterator it(data_dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() == ".tbl") sources.push_back(it->path().string());
  }
  if (ec || sources.empty()) {
    *error = "no table sources (*.tbl) in " + data_dir;
    return false;
  }
  // Directory order is unspecified; sorting gives the same installation order and the same layouts
  // file for the same sources.
  std::sort(sources.begin(), sources.end());
  // Registered first, so that the tables stay readable once they are protected.
  if (password1 && *password1) password_add(password1);
  if (password2 && *password2) password_add(password2);
  // The layout of every table, for the program to refuse a file of another
  // layout put in a table's place.
  std::string layouts = "# The layouts of the installation's tables: name, then field:type in order.\n";
  for (const std::string& path : sources) {
    TableSource source;
    if (!read_table_source(path, &source, error)) return false;
    if (!install_one(source, install_dir, password1, password2, error)) return false;
    // A line reads, for example, "DATA/GOODS GOODSNO:A8", with the fields in table order.
    layouts += std::string(category_directory(source.category)) + source.name;
    for (size_t i = 0; i < source.field_names.size(); ++i)
      layouts += " " + source.field_names[i] + ":" + source.field_types[i];
    layouts += "\n";
  }
  const std::string layouts_path = (fs::path(install_dir) / kLayoutsFile).string();
  int fd = ::open(layouts_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // A short write counts as a failure, and so does an error from close below.
  bool written = fd >= 0 && ::write(fd, layouts.data(), layouts.size()) == static_cast<ssize_t>(layouts.size());
  if (fd >= 0 && ::close(fd) != 0) written = false;
  if (!written) {
    *error = "cannot write " + layouts_path;
    return false;
  }
  return true;
}
