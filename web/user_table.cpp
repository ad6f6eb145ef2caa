/*
 * Finds out who the users are by running the table tool's export inside this process and parsing
 * the CSV it prints. read_user_rights() catches the tool's output and its messages in two memory
 * streams, finds the two columns by their header names and fills the map from the records after
 * the header.
 */
#include "web/user_table.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/table/csv.h"
#include "tools/table/table_tool.h"

namespace {

struct RightName {
  const char* utf8;
  DeskRight right;
};
const RightName kRights[] = {
    {u8"查询", DeskRight::kQuery},
    {u8"库存", DeskRight::kStock},
    {u8"业务", DeskRight::kBusiness},
    {u8"全部", DeskRight::kAll},
};

// What a tool run writes to a stream, as a text.
struct MemoryFile {
  MemoryFile() : file(open_memstream(&data, &size)) {}
  ~MemoryFile() {
    // The stream is closed first because fclose may still write to the buffer; the buffer then
    // belongs to the caller and is freed here.
    if (file) std::fclose(file);
    std::free(data);
  }
  std::string text() {
    // data and size are only up to date after a flush.
    std::fflush(file);
    return std::string(data, size);
  }
  // Declared before file on purpose: members are initialised in this order, so these defaults are
  // set before open_memstream stores into them.
  char* data = nullptr;
  size_t size = 0;
  FILE* file;
};

std::string trimmed(const std::string& s) {
  const size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

}  // namespace

const char* desk_right_option(DeskRight right) {
  switch (right) {
    case DeskRight::kQuery: return "query";
    case DeskRight::kStock: return "stock";
    case DeskRight::kBusiness: return "business";
    case DeskRight::kAll: return "all";
  }
  return "query";
}

bool read_user_rights(const std::string& installation, const std::string& server,
                      std::map<std::string, DeskRight>* users, std::string* error) {
  MemoryFile out, err;
  if (!out.file || !err.file) {
    *error = "out of memory";
    return false;
  }
  // The tool takes char* arguments, so each word lives in a local string that must outlast the
  // call below.
  std::string table = installation + "/USER";
  std::vector<char*> argv;
  std::string server_option = "--server";
  std::string url = server;
  std::string command = "export";
  if (!server.empty()) {
    argv.push_back(server_option.data());
    argv.push_back(url.data());
  }
  argv.push_back(command.data());
  argv.push_back(table.data());
  if (table_tool_run(static_cast<int>(argv.size()), argv.data(), out.file, err.file) != 0) {
    *error = "cannot read the USER table: " + err.text();
    return false;
  }
  std::vector<CsvRecord> records;
  if (!csv_parse(out.text(), &records, error) || records.empty()) {
    if (error->empty()) *error = "the USER table is empty";
    return false;
  }
  int name = -1, right = -1;
  for (size_t i = 0; i < records[0].cells.size(); ++i) {
    if (records[0].cells[i] == "USERNAME") name = static_cast<int>(i);
    if (records[0].cells[i] == "USERRIGHT") right = static_cast<int>(i);
  }
  if (name < 0 || right < 0) {
    *error = "the USER table has no USERNAME or USERRIGHT field";
    return false;
  }
  // Cleared only once the header has been accepted; every failure above leaves the caller's map as
  // it was.
  users->clear();
  for (size_t r = 1; r < records.size(); ++r) {
    const CsvRow& row = records[r].cells;
    // Skips a row too short to hold both fields: with the columns at 0 and 3, a row needs at least
    // four cells.
    if (static_cast<size_t>(std::max(name, right)) >= row.size()) continue;
    const std::string user = trimmed(row[name]);
    if (user.empty()) continue;
    // Starts from the least right, so an unmatched text cannot give more. If a name occurs twice,
    // the later row wins.
    DeskRight given = DeskRight::kQuery;
    for (const RightName& k : kRights) {
      if (trimmed(row[right]) == k.utf8) given = k.right;
    }
    (*users)[user] = given;
  }
  return true;
}
