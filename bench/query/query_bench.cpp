// A universal query over 100 000 stock-out notes with a text condition on the
// customer, a number condition on the quantity and a date range, into
// TMPTABLE, against SQLite running CREATE TABLE AS SELECT with the same filter
// on the same table file. One run of each; both results are compared record
// by record, so a fast wrong answer does not count. The peak memory of the
// query is measured at a tenth of the notes and at all of them.
#include <sqlite3.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "bench/stock_out_notes.h"
#include "platform/engine/engine.h"
#include "query/query.h"
#include "tables/table_directory.h"

namespace {

constexpr int kNotes = 100000;

constexpr const char* kProgram = "storedoc-query-bench";

void check(bool ok, const char* what) { check_or_exit(ok, kProgram, what); }

// Kilobytes of the process's peak resident memory since the last reset.
long peak_kb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The glyph file built beside the programs (share/DOT next to bin/), linked
// into the working directory as an installation has it; empty when missing.
std::string built_dot() {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "";
  exe[n] = '\0';
  std::string path(exe);
  path = path.substr(0, path.rfind('/')) + "/../share/DOT";
  return access(path.c_str(), R_OK) == 0 ? path : "";
}

enum : int { kClient = 12, kQuantity = 6, kOutDate = 9, kNoteNo = 1, kGoodName = 3, kAmount = 10 };

DateValue day(int y, int m, int d) { return note_day(kProgram, y, m, d); }

void make_notes(int count) {
  const char* name = table_name(kStockOut);
  // Keyed by the note number, as the installation's notes are; the numbers
  // come in an order of their own, so the key order is not the order of appending.
  check(table_create_keyed(name, kNoteFields, kNoteNames, kNoteTypes, 1) == 0, "notes");
  TableHandle t;
  RecordHandle r;
  check(table_open(name, &t, 0, 0) == 0 && recbuf_open(t, &r) == 0 && engine_begin_bulk(t) == 0, "notes open");
  std::mt19937 random(4711);
  for (int i = 0; i < count; ++i) {
    char no[16], goods[16], client[32];
    std::snprintf(no, sizeof no, "CK%07d", static_cast<int>(static_cast<int64_t>(i) * 7919 % count));
    std::snprintf(goods, sizeof goods, "SP%04u", static_cast<unsigned>(random() % 1000));
    std::snprintf(client, sizeof client, "client%02u-of-the-trade", static_cast<unsigned>(random() % 50));
    const double price = 1 + random() % 97 * 0.25, num = 1 + random() % 40;
    const DateValue date = day(2026, 1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28));
    put_note(r, {no, goods, goods, price, num, date, client});
    check(record_append(t, r) == 0, "notes append");
  }
  check(engine_end_bulk(t) == 0, "notes commit");
  table_close(t);
}

// The query as the dialogues leave it: customers with "client1" (10 to 19),
// more than 10 pieces, March to October; shown the note number, the goods, the
// amount and the three condition fields.
double run_query(long* peak_growth) {
  Query q(kStockOut);
  check(q.schema_open_full() == 0, "schema");
  for (int f : {kClient, kQuantity, kOutDate}) q.condition_flags[f - 1] = '1';
  for (int f : {kNoteNo, kGoodName, kAmount, kClient, kQuantity, kOutDate}) q.display_flags[f - 1] = '1';
  q.display_count = 6;
  q.open_condition_window();
  check(q.create_conditions() == 0, "conditions");
  check(q.condition_count == 3, "three conditions");
  // In field order: the quantity, the date, the customer.
  q.condition(0)->load_text("1>10");
  q.condition(1)->load_text("12026.03.012026.10.31");
  q.condition(2)->load_text("1client10");
  q.close_condition_window();
  reset_peak();
  const long before = peak_kb();
  const double start = now();
  check(q.create_result_table() == 0 && q.run_into_result_table() == 0, "the query");
  const double seconds = now() - start;
  *peak_growth = peak_kb() - before;
  check(q.schema_close() == 0, "close");
  q.result_state = 0;  // TMPTABLE stays for the comparison
  return seconds;
}

const char kFilter[] =
    " FROM data WHERE instr(CLIENT, 'client1') > 0 AND OUTNUM > 10 AND OUTDATE BETWEEN ?1 AND ?2 ORDER BY OUTNOTENO";

double sqlite_create_as_select(const std::string& file) {
  sqlite3* db = nullptr;
  check(sqlite3_open(file.c_str(), &db) == SQLITE_OK, "sqlite open");
  sqlite3_exec(db, "DROP TABLE IF EXISTS result", nullptr, nullptr, nullptr);
  const std::string sql = std::string(
                              "CREATE TABLE result AS SELECT OUTNOTENO, GOODNAME, OUTNUM, OUTDATE, OUTSUM, CLIENT") +
                          kFilter;
  const double start = now();
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK, "prepare");
  sqlite3_bind_int64(st, 1, day(2026, 3, 1));
  sqlite3_bind_int64(st, 2, day(2026, 10, 31));
  check(sqlite3_step(st) == SQLITE_DONE, "CREATE TABLE AS SELECT");
  sqlite3_finalize(st);
  const double seconds = now() - start;
  sqlite3_close(db);
  return seconds;
}

// The note numbers of SQLite's result and of TMPTABLE, in order.
std::vector<std::string> sqlite_numbers(const std::string& file) {
  sqlite3* db = nullptr;
  check(sqlite3_open(file.c_str(), &db) == SQLITE_OK, "sqlite open");
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(db, "SELECT OUTNOTENO FROM result", -1, &st, nullptr) == SQLITE_OK, "prepare");
  std::vector<std::string> out;
  while (sqlite3_step(st) == SQLITE_ROW)
    out.emplace_back(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                     static_cast<size_t>(sqlite3_column_bytes(st, 0)));
  sqlite3_finalize(st);
  sqlite3_exec(db, "DROP TABLE result", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return out;
}

std::vector<std::string> tmptable_numbers() {
  TableHandle t;
  RecordHandle r;
  check(table_open("TMPTABLE", &t, 0, 0) == 0 && recbuf_open(t, &r) == 0, "TMPTABLE open");
  std::vector<std::string> out;
  for (short rc = record_first(t); rc == 0; rc = record_next(t)) {
    char no[16] = {};
    check(record_get(t, r) == 0 && get_alpha(r, 1, sizeof no, no) == 0, "TMPTABLE read");
    out.push_back(no);
  }
  table_close(t);
  return out;
}

double least(std::vector<double> v) { return *std::min_element(v.begin(), v.end()); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (usage_asked(argc, argv, "usage: storedoc-query-bench [--records N] [--runs R]\n")) return 0;
  int notes = kNotes, runs = 5;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--records") == 0) notes = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
  }
  char tmpl[] = "/tmp/storedoc-query-bench-XXXXXX";
  check(mkdtemp(tmpl) != nullptr, "mkdtemp");
  const std::string dir = tmpl;
  const std::string dot = built_dot();
  if (dot.empty())
    std::fprintf(stderr, "storedoc-query-bench: no glyph file DOT, the turning sign is blank\n");
  else
    check(symlink(dot.c_str(), (dir + "/DOT").c_str()) == 0, "DOT link");
  start_note_bench(kProgram, dir, false);
  const std::string file = dir + "/" + table_name(kStockOut) + ".DB";

  // Memory at a tenth of the notes, then the measured run over all of them.
  long small_peak = 0, peak = 0;
  make_notes(notes / 10);
  (void)run_query(&small_peak);
  check(table_delete("TMPTABLE") == 0, "TMPTABLE delete");
  make_notes(notes);
  // The two sides take turns, so a busy moment of the machine falls on both;
  // every run's result is compared.
  std::vector<double> ours, theirs;
  std::vector<std::string> got;
  for (int run = 0; run < runs; ++run) {
    ours.push_back(run_query(&peak));
    got = tmptable_numbers();
    theirs.push_back(sqlite_create_as_select(file));
    const std::vector<std::string> expected = sqlite_numbers(file);
    if (got != expected) std::fprintf(stderr, "TMPTABLE %zu records, SQLite %zu\n", got.size(), expected.size());
    check(got == expected, "the result agreeing with SQLite's");
  }
  const double bare = bare_scan(kProgram, table_name(kStockOut));

  std::printf(
      "storedoc-query-bench: universal query over %d stock-out notes: customer contains \"client1\",\n"
      "quantity >10, date 2026.03.01 to 2026.10.31; 6 fields shown, %zu records into TMPTABLE\n\n",
      notes, got.size());
  std::printf("%-48s %8s %8s (%d runs)\n", "", "min", "median", runs);
  std::printf("%-48s %8.3f %8.3f s\n", "create_result_table + run_into_result_table", least(ours), median(ours));
  std::printf("%-48s %8.3f s\n", "  the engine's bare scan of the notes", bare);
  std::printf("%-48s %8.3f %8.3f s\n", "SQLite CREATE TABLE AS SELECT, same file", least(theirs), median(theirs));
  std::printf("%-48s %8.2f %8.2f\n", "ratio", least(ours) / least(theirs), median(ours) / median(theirs));
  std::printf("%-48s %8ld kB (%d notes: %ld kB)\n", "peak memory growth of the query", peak, notes / 10, small_peak);
  engine_exit();
  std::string cleanup = "rm -rf " + dir;
  (void)std::system(cleanup.c_str());
  return 0;
}
