// Whole runs of the stock actions: a fresh demo installation, rows set up
// through the table tool, a key script compiled from source, a headless run,
// and the tables read back as CSV.
#pragma once
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "tests/support/fixture.h"

#include <sys/types.h>

using Row = std::map<std::string, std::string>;

// The options of a headless run of a desk on the day the tests' notes are entered.
constexpr char kDeskRun[] = " --headless --virtual-clock --date 2026-12-22 --stop-after-script";

// Keys of a new note from the menus: number, goods, price, quantity, save.
std::string note_keys(char menu, const std::string& number, const std::string& goods, const std::string& price,
                      const std::string& quantity);
// Stock-in notes of one unit of the goods at the price 2, numbered prefix01 to
// prefix<count>, then the keys of then (the answers to a box the last note
// gets) and the leave item.
std::string stock_in_notes(char prefix, int count, const std::string& goods, const std::string& then = "");
// A desk of its own beside the installation: its files copied, its table folders
// the installation's own (linked).
void make_desk_sharing_tables(const std::string& installation, const std::string& desk);

class StockRun : public ::testing::Test {
 protected:
  void SetUp() override;
  // The installation of a demonstration instead (the installer's --tour): its
  // tables and its key script; a test that starts from one calls it in SetUp.
  void install_tour(const std::string& tour);
  // The program on the installation's key script, headless on the run day, with
  // these options and its errors left out; its exit code.
  int run_program(const std::string& options = "");
  // Appends CSV rows (header first, UTF-8) to a table of DATA/.
  void import_rows(const std::string& table, const std::string& csv);
  // Compiles the key source into the installation's script and runs the program;
  // its exit code (0 when the script left through the leave item).
  int run_keys(const std::string& source, const std::string& options = "");
  // Compiles the key source (kept as desk.keys) into a desk's script; *keys, when
  // asked, the number of keys it holds. False when it does not compile.
  bool compile(const std::string& source, const std::string& desk, size_t* keys = nullptr);
  // The ledger check of the installation on the run day; 0 when it agrees.
  int check_ledger();
  // What the last ledger check said.
  std::string ledger_listing() const { return read_text(dir_.file("check.txt")); }
  std::vector<Row> rows(const std::string& table, const std::string& directory = "DATA");
  // The row whose first field is key; empty when there is none.
  Row find(const std::string& table, const std::string& key, const std::string& directory = "DATA");
  std::string table_path(const std::string& table, const std::string& directory = "DATA") const {
    return install_ + "/" + directory + "/" + table;
  }

  TempDir dir_;
  std::string install_;
};

double number(const Row& row, const std::string& field);
// A field of a row and the number it should hold.
struct FieldNumber {
  const char* field;
  double value;
};
// Expects every field named to hold its number (a failure names the field).
void expect_numbers(const Row& row, std::initializer_list<FieldNumber> expected);

// A program run in the background from construction (a command line of one
// program, with redirections); wait() gives its exit code.
class ProgramInBackground {
 public:
  explicit ProgramInBackground(const std::string& command);
  ~ProgramInBackground() { (void)wait(); }
  ProgramInBackground(const ProgramInBackground&) = delete;
  ProgramInBackground& operator=(const ProgramInBackground&) = delete;
  int wait();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
};

// How many files of the folder have names that end with ending (that start
// with start); 0 for a folder that is not there.
int files_ending(const std::string& dir, const std::string& ending);
int files_starting(const std::string& dir, const std::string& start);

// Waits up to limit_s seconds for a file to appear; true when it did.
bool wait_for_file(const std::string& path, double limit_s);
