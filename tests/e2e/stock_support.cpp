#include "tests/e2e/stock_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Splits UTF-8 CSV text into records of cells (quotes as the table tool writes them).
std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string cell;
  bool quoted = false, any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == '"') {
      quoted = any = true;
    } else if (c == ',') {
      record.push_back(cell);
      cell.clear();
      any = true;
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (any || !cell.empty()) {
        record.push_back(cell);
        records.push_back(record);
      }
      record.clear();
      cell.clear();
      any = false;
    } else {
      cell += c;
      any = true;
    }
  }
  if (any || !cell.empty()) {
    record.push_back(cell);
    records.push_back(record);
  }
  return records;
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

void StockRun::SetUp() {
  install_ = dir_.file("inst");
  ASSERT_EQ(0, run_command(bin_path("storedoc-install") + " " + install_ + " >/dev/null"));
}

void StockRun::import_rows(const std::string& table, const std::string& csv) {
  std::string file = dir_.file("import.csv");
  std::ofstream(file, std::ios::binary) << csv;
  ASSERT_EQ(0, run_command(bin_path("storedoc-table") + " import " + table_path(table) + " " + file)) << table << ":\n"
                                                                                                      << csv;
}

int StockRun::run_keys(const std::string& source, const std::string& options) {
  std::string file = dir_.file("keys.txt");
  std::ofstream(file, std::ios::binary) << source;
  if (run_command(bin_path("storedoc-keyscript") + " compile " + file + " " + install_ + "/STOREDOC.TUR >/dev/null") !=
      0)
    return -2;
  return run_command(bin_path("storedoc") + " --dir " + install_ +
                     " --headless --virtual-clock --date 2026-12-22 --stop-after-script " + options + " 2>/dev/null");
}

std::vector<Row> StockRun::rows(const std::string& table, const std::string& directory) {
  std::string file = dir_.file("export.csv");
  std::remove(file.c_str());
  std::vector<Row> result;
  if (run_command(bin_path("storedoc-table") + " export " + table_path(table, directory) + " " + file) != 0) {
    ADD_FAILURE() << "cannot export " << table;
    return result;
  }
  auto records = parse_csv(read_text(file));
  for (size_t i = 1; i < records.size(); ++i) {
    Row row;
    for (size_t j = 0; j < records[0].size() && j < records[i].size(); ++j) row[records[0][j]] = records[i][j];
    row["#key"] = records[i].empty() ? "" : records[i][0];
    result.push_back(row);
  }
  return result;
}

Row StockRun::find(const std::string& table, const std::string& key, const std::string& directory) {
  for (const Row& row : rows(table, directory))
    if (row.at("#key") == key) return row;
  return {};
}

double number(const Row& row, const std::string& field) {
  auto it = row.find(field);
  if (it == row.end()) {
    ADD_FAILURE() << "no field " << field;
    return -1e300;
  }
  return std::strtod(it->second.c_str(), nullptr);
}

void expect_numbers(const Row& row, std::initializer_list<FieldNumber> expected) {
  for (const FieldNumber& e : expected) EXPECT_EQ(e.value, number(row, e.field)) << e.field;
}

ProgramInBackground::ProgramInBackground(const std::string& command) {
  pid_ = fork();
  if (pid_ == 0) {
    // The shell becomes the program: the pid is the program's own.
    const std::string line = "exec " + command;
    execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
}

int ProgramInBackground::wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = 0;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool wait_for_file(const std::string& path, double limit_s) {
  for (int i = 0; i < limit_s * 100; ++i) {
    if (access(path.c_str(), F_OK) == 0) return true;
    usleep(10000);
  }
  return access(path.c_str(), F_OK) == 0;
}
