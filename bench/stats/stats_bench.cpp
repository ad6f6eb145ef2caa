// Statistics by goods over 100 000 stock-out notes of 1000 goods, quantity and
// amount summed, one month beside the month before, against SQLite running the
// equivalent GROUP BY on the same table file. The goods are seasonal: each sells
// in every fifth month, so 400 of them sold in the two months and the result
// stays within its 500 rows. One run of each; the sums of both are compared, so
// a fast wrong answer does not count.
#include <sqlite3.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "bench/stock_out_notes.h"
#include "platform/engine/engine.h"
#include "stats/compute.h"
#include "stats/number_text.h"
#include "stats/row_sums.h"
#include "tables/table_directory.h"
#include "tables/table_schema.h"

namespace {

constexpr int kNotes = 100000;
constexpr int kGoodsCount = 1000;

constexpr const char* kProgram = "storedoc-stats-bench";

void check(bool ok, const char* what) { check_or_exit(ok, kProgram, what); }

// Zero padding gives every number six characters, 7 becoming SP0007, which fits the A8 key field
// and keeps text order equal to number order up to 9999.
std::string goods_no(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "SP%04d", i);
  return text;
}

DateValue day(int y, int m, int d) { return note_day(kProgram, y, m, d); }

void make_goods() {
  const char* names[] = {"GOODSNO", "GOODNAME"};
  const char* types[] = {"A8", "A24"};
  const char* goods = table_name(kGoods);
  check(table_create_keyed(goods, 2, names, types, 1) == 0, "GOODS");
  TableHandle t;
  RecordHandle r;
  // The append loop runs between engine_begin_bulk and engine_end_bulk, and the bulk has to be
  // ended before the table is closed.
  check(table_open(goods, &t, 0, 0) == 0 && recbuf_open(t, &r) == 0 && engine_begin_bulk(t) == 0, "GOODS open");
  for (int i = 0; i < kGoodsCount; ++i) {
    put_alpha(r, 1, goods_no(i).c_str());
    put_alpha(r, 2, ("goods " + goods_no(i)).c_str());
    check(record_append(t, r) == 0, "GOODS append");
  }
  check(engine_end_bulk(t) == 0, "GOODS commit");
  table_close(t);
}

// The notes of a year, as the stock-out notes and as the selected records.
void make_notes(TableId id) {
  const char* name = table_name(id);
  check(table_create(name, kNoteFields, kNoteNames, kNoteTypes) == 0, "notes");
  TableHandle t;
  RecordHandle r;
  check(table_open(name, &t, 0, 0) == 0 && recbuf_open(t, &r) == 0 && engine_begin_bulk(t) == 0, "notes open");
  // The fixed seed makes both calls of make_notes write identical notes, so results drawn from
  // either table can be compared.
  std::mt19937 random(4711);
  for (int i = 0; i < kNotes; ++i) {
    char no[16];
    std::snprintf(no, sizeof no, "CK%07d", i);
    int g = static_cast<int>(random() % kGoodsCount);
    // Prices run from 1 to 25 in steps of 0.25: goods 100 gives 100 % 97 = 3, so 1.75. Quarters
    // times whole quantities are exact in a double, so the sums don't depend on the order in which
    // the notes are added.
    double price = 1 + g % 97 * 0.25, num = 1 + random() % 40;
    int months[3], seasons = 0;
    // Goods 7 starts at m = 2 and gets months 3 and 8; goods 5 starts at m = 0 and gets 1, 6 and
    // 11. There are always two or three months, so the array suffices and the modulo by seasons
    // never divides by zero. May belongs to remainder 4 and June to remainder 0. Days stop at 28
    // to be valid in every month.
    for (int m = g % 5; m < 12; m += 5) months[seasons++] = m + 1;
    DateValue date = day(2026, months[random() % seasons], 1 + static_cast<int>(random() % 28));
    // The c_str pointers belong to temporaries that live only until this statement ends, so the
    // note must be filled within the same call.
    put_note(r, {no, goods_no(g).c_str(), ("goods " + goods_no(g)).c_str(), price, num, date, "a client of the trade"});
    check(record_append(t, r) == 0, "notes append");
  }
  check(engine_end_bulk(t) == 0, "notes commit");
  table_close(t);
}

using Sums = std::map<std::string, std::string>;  // goods -> the four sums as texts

// Both sides pass through the same formatting, so the comparison is between texts at format_sum's
// precision, not between raw doubles.
std::string four(double a, double b, double c, double d) {
  std::string out;
  for (double v : {a, b, c, d}) {
    char text[kNumberTextSize];
    format_sum(v, text, sizeof text);
    out += std::string(text) + " ";
  }
  return out;
}

Sums sqlite_group_by(const std::string& file, const StatisticsSetup& s, double* seconds) {
  sqlite3* db = nullptr;
  check(sqlite3_open(file.c_str(), &db) == SQLITE_OK, "sqlite open");
  // There is no WHERE clause, so goods sold only in other months also come back, with four zeros.
  // The numbered parameters let four bound values serve all eight comparisons.
  const char* sql =
      "SELECT GOODSNO,"
      " SUM(CASE WHEN OUTDATE >= ?1 AND OUTDATE < ?2 THEN OUTNUM ELSE 0 END),"
      " SUM(CASE WHEN OUTDATE >= ?1 AND OUTDATE < ?2 THEN OUTSUM ELSE 0 END),"
      " SUM(CASE WHEN OUTDATE >= ?3 AND OUTDATE < ?4 THEN OUTNUM ELSE 0 END),"
      " SUM(CASE WHEN OUTDATE >= ?3 AND OUTDATE < ?4 THEN OUTSUM ELSE 0 END)"
      " FROM data GROUP BY GOODSNO";
  Sums out;
  // The time covers preparing, stepping and building the map, but not opening the file.
  double start = now();
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK, "prepare");
  sqlite3_bind_int64(st, 1, s.periods[0].start);
  sqlite3_bind_int64(st, 2, s.periods[0].end);
  sqlite3_bind_int64(st, 3, s.comparison_periods[0].start);
  sqlite3_bind_int64(st, 4, s.comparison_periods[0].end);
  while (sqlite3_step(st) == SQLITE_ROW) {
    // The bytes are copied with their explicit length because the column's memory is only valid
    // until the next step.
    std::string goods(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                      static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    double a = sqlite3_column_double(st, 1), b = sqlite3_column_double(st, 2), c = sqlite3_column_double(st, 3),
           d = sqlite3_column_double(st, 4);
    // Without this test the zero rows would enter the map and break the equality check in main.
    if (a != 0 || b != 0 || c != 0 || d != 0) out[goods] = four(a, b, c, d);  // a goods sold in either month
  }
  sqlite3_finalize(st);
  *seconds = now() - start;
  sqlite3_close(db);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (usage_asked(argc, argv, "usage: storedoc-stats-bench [DIR]\n")) return 0;
  std::string dir = argc > 1 ? argv[1] : "";
  char tmpl[] = "/tmp/storedoc-stats-bench-XXXXXX";
  // Only a folder made here is removed at the end; one given as an argument keeps its tables.
  bool own_dir = dir.empty();
  if (own_dir) {
    check(mkdtemp(tmpl) != nullptr, "mkdtemp");
    dir = tmpl;
  }
  // This must come before any table is made: it changes into the folder, starts the engine and
  // writes ENGCH.
  start_note_bench(kProgram, dir, true);
  make_goods();
  make_notes(kStockOut);
  make_notes(kTmpTable);

  TableSchema schema(kStockOut);
  check(schema.schema_open_full() == 0, "schema");
  StatisticsSetup s;
  s.schema = &schema;
  // Field numbers count from 1 in the order of kNoteNames, so a change to that layout must be
  // carried over here.
  s.grouping_field = 2;      // GOODSNO
  s.counted_fields[0] = 6;   // OUTNUM
  s.counted_fields[1] = 10;  // OUTSUM
  s.extra_count = 1;
  s.time_field = 9;  // OUTDATE
  s.time_basis = 3;
  s.comparison_basis = 3;
  std::snprintf(s.time_basis_text, sizeof s.time_basis_text, "%s", "按每月  统计");
  // Periods are half-open: 1 July is the end and is not counted, matching the >= and < in the SQL.
  s.periods[0] = {day(2026, 6, 1), day(2026, 7, 1)};
  s.comparison_periods[0] = {day(2026, 5, 1), day(2026, 6, 1)};

  static StatisticsResult result;
  double start = now();
  check(compute_statistics(s, &result) == 0, "compute_statistics");
  double ours = now() - start;
  static StatisticsResult again;
  start = now();
  // This is a separate second run, so its time is set beside that of compute_statistics rather
  // than measured inside it.
  check(group_rows_sum(s, &again, nullptr) == 0, "group_rows_sum");
  double pass = now() - start;
  double bare = bare_scan(kProgram, table_name(kTmpTable));

  double theirs = 0;
  Sums expected = sqlite_group_by(dir + "/" + table_name(kTmpTable) + ".DB", s, &theirs);
  Sums got;
  for (int i = 0; i < result.row_count; ++i)
    got[result.row_labels[i]] = four(result.sums[0][i], result.sums[1][i], result.comparison_sums[0][i],
                                     result.comparison_sums[1][i]);
  // Map equality also fails when a goods is present on one side only.
  check(got == expected, "the sums agreeing with SQLite's");

  std::printf(
      "storedoc-stats-bench: statistics by goods, %d stock-out notes, %d goods, quantity and amount,\n"
      "one month beside the month before (%d rows, RLTTABLE written)\n\n",
      kNotes, kGoodsCount, result.row_count);
  std::printf("%-52s %8.3f s\n", "compute_statistics (one pass, RLTTABLE written)", ours);
  std::printf("%-52s %8.3f s\n", "  of which the pass over the notes (group_rows_sum)", pass);
  std::printf("%-52s %8.3f s\n", "  the engine's bare scan of the notes, for comparison", bare);
  std::printf("%-52s %8.3f s\n", "SQLite GROUP BY on the same file", theirs);
  // A value above 1 means the engine took longer than SQLite: 0.3 s against 0.2 s gives 1.50.
  std::printf("%-52s %8.2f\n", "ratio", ours / theirs);
  engine_exit();
  if (own_dir) std::filesystem::remove_all(dir);  // some 25 MB of notes
  return 0;
}
