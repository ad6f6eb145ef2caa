/*
 * Drives the installed command-line tools through the shell for end-to-end tests and turns what
 * they leave on disk into values a test can compare. A test installs first, since the other
 * fixture methods build their paths from install_; then it imports rows, compiles a key script,
 * runs the program and reads tables back through a CSV export. The working files have fixed names
 * in the test's temporary folder, so each call overwrites what the last one of its kind left
 * there. Free functions write key sources, set up a second desk, run a program in the background
 * and watch for files.
 */
#include "tests/e2e/stock_support.h"

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Splits UTF-8 CSV text into records of cells (quotes as the table tool writes them).
std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string cell;
  // any marks a line that held something even when its cell is empty: a lone "" gives one empty
  // cell and a lone comma two, while a blank line gives no record.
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
  // The last record counts even without a line end.
  if (any || !cell.empty()) {
    record.push_back(cell);
    records.push_back(record);
  }
  return records;
}

// The names of the folder's entries; none for a folder that is not there.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

}  // namespace

void StockRun::SetUp() {
  install_ = dir_.file("inst");
  ASSERT_EQ(0, run_command(bin_path("storedoc-install") + " " + install_ + " >/dev/null"));
}

// Stands in for the plain SetUp, not after it: both install into the same folder.
void StockRun::install_tour(const std::string& tour) {
  install_ = dir_.file("inst");
  ASSERT_EQ(0, run_command(bin_path("storedoc-install") + " " + install_ + " --tour " + tour + " >/dev/null"));
}

int StockRun::run_program(const std::string& options) {
  return run_command(bin_path("storedoc") + " --dir " + install_ + kDeskRun + " " + options + " 2>/dev/null");
}

void StockRun::import_rows(const std::string& table, const std::string& csv) {
  std::string file = dir_.file("import.csv");
  // The stream is a temporary, closed at the end of this statement, so the tool finds the whole
  // text on disk.
  std::ofstream(file, std::ios::binary) << csv;
  ASSERT_EQ(0, run_command(bin_path("storedoc-table") + " import " + table_path(table) + " " + file)) << table << ":\n"
                                                                                                      << csv;
}

int StockRun::run_keys(const std::string& source, const std::string& options) {
  // -2 lies outside the exit codes 0 to 255, which keeps a bad key source apart from a failed run.
  if (!compile(source, install_)) return -2;
  return run_program(options);
}

bool StockRun::compile(const std::string& source, const std::string& desk, size_t* keys) {
  // The source lies beside the desk folder, not in it: desk inst gives inst.keys.
  const std::string file = desk + ".keys";
  std::ofstream(file, std::ios::binary) << source;
  const std::string script = desk + "/STOREDOC.TUR";
  if (run_command(bin_path("storedoc-keyscript") + " compile " + file + " " + script + " >/dev/null") != 0)
    return false;
  if (keys) *keys = std::filesystem::file_size(script) / 2;  // two bytes a key (no captions, no Chinese)
  return true;
}

int StockRun::check_ledger() {
  return run_command(bin_path("storedoc-table") + " check " + install_ + " 2026-12-22 >" + dir_.file("check.txt") +
                     " 2>&1");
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
    // Cells are filed under the header's names. A short record lacks its last fields, which
    // number() then reports as missing.
    for (size_t j = 0; j < records[0].size() && j < records[i].size(); ++j) row[records[0][j]] = records[i][j];
    row["#key"] = records[i].empty() ? "" : records[i][0];
    result.push_back(row);
  }
  return result;
}

// Exports the whole table on each call and takes the first match, so the result is a snapshot from
// before any later run.
Row StockRun::find(const std::string& table, const std::string& key, const std::string& directory) {
  for (const Row& row : rows(table, directory))
    if (row.at("#key") == key) return row;
  return {};
}

std::string note_keys(char menu, const std::string& number, const std::string& goods, const std::string& price,
                      const std::string& quantity) {
  return std::string("keys '") + menu + "' '1'\ntype " + number + "\nkeys Down\ntype " + goods + "\nkeys Down\ntype " +
         price + "\nkeys Down\ntype " + quantity + "\nkeys Esc 'y'\n";
}

std::string stock_in_notes(char prefix, int count, const std::string& goods, const std::string& then) {
  std::string keys;
  for (int n = 1; n <= count; ++n) {
    char number[16];
    // Prefix A and count 3 give A01, A02, A03; from 100 on the number grows to three digits.
    std::snprintf(number, sizeof number, "%c%02d", prefix, n);
    keys += note_keys('1', number, goods, "2", "1");
  }
  // then must end with a line feed, or the leave keys would join its last line.
  return keys + then + "keys '7' '4'\n";
}

// Desks share table data through the links but have their own script, so each can be given other
// keys. The copy throws if a file of that name is already in the desk.
void make_desk_sharing_tables(const std::string& installation, const std::string& desk) {
  namespace fs = std::filesystem;
  fs::create_directories(desk);
  for (const auto& entry : fs::directory_iterator(installation)) {
    fs::path target = fs::path(desk) / entry.path().filename();
    if (entry.is_directory())
      fs::create_directory_symlink(entry.path(), target);
    else
      fs::copy_file(entry.path(), target);
  }
}

double number(const Row& row, const std::string& field) {
  auto it = row.find(field);
  if (it == row.end()) {
    ADD_FAILURE() << "no field " << field;
    // A value no expected number equals, so the comparison fails too. Text that is no number reads
    // as 0.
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
    // Reached only when the shell cannot start; _exit leaves the test process's exit handlers and
    // copied output buffers alone.
    _exit(127);
  }
}

int ProgramInBackground::wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  waitpid(pid_, &status, 0);
  // Forgets the reaped process: a second call, such as the destructor's, returns -1 at once. A
  // program ended by a signal gives -1 as well.
  pid_ = 0;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool wait_for_file(const std::string& path, double limit_s) {
  // Looks every 10 ms: a limit of 0.5 s makes 50 rounds, and the check after the loop catches a
  // file that came during the last sleep.
  for (int i = 0; i < limit_s * 100; ++i) {
    if (access(path.c_str(), F_OK) == 0) return true;
    usleep(10000);
  }
  return access(path.c_str(), F_OK) == 0;
}

int files_ending(const std::string& dir, const std::string& ending) {
  int n = 0;
  for (const std::string& name : names_in(dir))
    n += name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
  return n;
}

int files_starting(const std::string& dir, const std::string& start) {
  int n = 0;
  // rfind from position 0 can match only at the start of the name.
  for (const std::string& name : names_in(dir)) n += name.rfind(start, 0) == 0;
  return n;
}
