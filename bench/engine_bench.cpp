// The table engine against raw SQLite doing the same work on the same kind of
// file (WAL, synchronous NORMAL): appends one commit each, appends in one bulk
// commit, a full scan reading every field, key searches, and record_goto to
// random positions (whose time must not grow with the position).
#include <sqlite3.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace {

constexpr int kRecords = 100000;
constexpr int kSearches = 10000;
constexpr int kGotos = 10000;

double now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "storedoc-bench: %s failed\n", what);
    std::exit(1);
  }
}

const char* kNames[] = {"Code", "Name", "Price", "Count", "Day"};
const char* kTypes[] = {"A10", "A20", "N", "S", "D"};

std::string code_of(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "G%08d", n);
  return buf;
}

// A raw connection on a table file made by the engine, set up as the engine sets its own.
struct Raw {
  sqlite3* db = nullptr;
  explicit Raw(const std::string& path) {
    check(sqlite3_open(path.c_str(), &db) == SQLITE_OK, "raw open");
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, 3000);
  }
  ~Raw() { sqlite3_close(db); }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK, sql);
    return st;
  }
};

double engine_appends(const std::string& name, const std::vector<int>& order, bool bulk) {
  TableHandle t;
  RecordHandle r;
  check(table_open(name.c_str(), &t, 0, 0) == 0 && recbuf_open(t, &r) == 0, "engine open");
  double start = now();
  if (bulk) check(engine_begin_bulk(t) == 0, "begin bulk");
  for (int n : order) {
    std::string code = code_of(n);
    put_alpha(r, 1, code.c_str());
    put_alpha(r, 2, "Goods name of the bench");
    put_double(r, 3, n * 0.25);
    put_short(r, 4, static_cast<short>(n % 30000));
    put_date(r, 5, 728000 + n % 3000);
    check(record_append(t, r) == 0, "record_append");
  }
  if (bulk) check(engine_end_bulk(t) == 0, "end bulk");
  double time = now() - start;
  table_close(t);
  return time;
}

double raw_appends(const std::string& path, const std::vector<int>& order, bool bulk) {
  Raw raw(path);
  sqlite3_stmt* begin = raw.prepare("BEGIN IMMEDIATE");
  sqlite3_stmt* commit = raw.prepare("COMMIT");
  sqlite3_stmt* insert =
      raw.prepare("INSERT INTO data (\"Code\", \"Name\", \"Price\", \"Count\", \"Day\") VALUES (?1, ?2, ?3, ?4, ?5)");
  double start = now();
  if (bulk) check(sqlite3_step(begin) == SQLITE_DONE && sqlite3_reset(begin) == SQLITE_OK, "raw begin");
  for (int n : order) {
    std::string code = code_of(n);
    if (!bulk) {
      check(sqlite3_step(begin) == SQLITE_DONE, "raw begin");
      sqlite3_reset(begin);
    }
    sqlite3_bind_blob(insert, 1, code.data(), static_cast<int>(code.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert, 2, "Goods name of the bench", 23, SQLITE_STATIC);
    sqlite3_bind_double(insert, 3, n * 0.25);
    sqlite3_bind_int(insert, 4, n % 30000);
    sqlite3_bind_int(insert, 5, 728000 + n % 3000);
    check(sqlite3_step(insert) == SQLITE_DONE, "raw insert");
    sqlite3_reset(insert);
    if (!bulk) {
      check(sqlite3_step(commit) == SQLITE_DONE, "raw commit");
      sqlite3_reset(commit);
    }
  }
  if (bulk) check(sqlite3_step(commit) == SQLITE_DONE, "raw commit");
  double time = now() - start;
  sqlite3_finalize(begin);
  sqlite3_finalize(commit);
  sqlite3_finalize(insert);
  return time;
}

double engine_scan(const std::string& name, double* checksum) {
  TableHandle t;
  RecordHandle r;
  check(table_open(name.c_str(), &t, 0, 0) == 0 && recbuf_open(t, &r) == 0, "engine open");
  double start = now(), sum = 0;
  int count = 0;
  for (short rc = record_first(t); rc == 0; rc = record_next(t)) {
    char code[11], text[21];
    double price;
    short n;
    DateValue day;
    check(record_get(t, r) == 0, "record_get");
    get_alpha(r, 1, sizeof code, code);
    get_alpha(r, 2, sizeof text, text);
    get_double(r, 3, &price);
    get_short(r, 4, &n);
    get_date(r, 5, &day);
    sum += price + n + day + code[8] + text[0];
    ++count;
  }
  double time = now() - start;
  check(count == kRecords, "scan count");
  *checksum = sum;
  table_close(t);
  return time;
}

double raw_scan(const std::string& path, double* checksum) {
  Raw raw(path);
  sqlite3_stmt* st = raw.prepare("SELECT \"Code\", \"Name\", \"Price\", \"Count\", \"Day\" FROM data ORDER BY \"Code\"");
  double start = now(), sum = 0;
  int count = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    char code[11], text[21];
    int a = std::min(sqlite3_column_bytes(st, 0), 10), b = std::min(sqlite3_column_bytes(st, 1), 20);
    std::memcpy(code, sqlite3_column_blob(st, 0), static_cast<size_t>(a));
    code[a] = 0;
    std::memcpy(text, sqlite3_column_blob(st, 1), static_cast<size_t>(b));
    text[b] = 0;
    sum += sqlite3_column_double(st, 2) + sqlite3_column_int(st, 3) + sqlite3_column_int(st, 4) + code[8] + text[0];
    ++count;
  }
  double time = now() - start;
  check(count == kRecords, "raw scan count");
  *checksum = sum;
  sqlite3_finalize(st);
  return time;
}

double engine_searches(const std::string& name, const std::vector<int>& keys) {
  TableHandle t;
  RecordHandle r, key;
  check(table_open(name.c_str(), &t, 0, 0) == 0 && recbuf_open(t, &r) == 0 && recbuf_open(t, &key) == 0, "open");
  double start = now();
  for (int n : keys) {
    std::string code = code_of(n);
    put_alpha(key, 1, code.c_str());
    check(search_field(t, key, 1, 0) == 0, "search_field");
    check(record_get(t, r) == 0, "record_get");
    double price;
    get_double(r, 3, &price);
  }
  double time = now() - start;
  table_close(t);
  return time;
}

double raw_searches(const std::string& path, const std::vector<int>& keys) {
  Raw raw(path);
  sqlite3_stmt* st =
      raw.prepare("SELECT \"Code\", \"Name\", \"Price\", \"Count\", \"Day\" FROM data WHERE \"Code\" = ?1");
  double start = now();
  for (int n : keys) {
    std::string code = code_of(n);
    sqlite3_bind_blob(st, 1, code.data(), static_cast<int>(code.size()), SQLITE_TRANSIENT);
    check(sqlite3_step(st) == SQLITE_ROW, "raw search");
    volatile double price = sqlite3_column_double(st, 2);
    (void)price;
    sqlite3_reset(st);
  }
  double time = now() - start;
  sqlite3_finalize(st);
  return time;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : "";
  char tmpl[] = "/tmp/storedoc-bench-XXXXXX";
  if (dir.empty()) {
    check(mkdtemp(tmpl) != nullptr, "mkdtemp");
    dir = tmpl;
  }
  check(engine_init() == 0, "engine_init");
  std::mt19937 random(4711);
  std::vector<int> order(kRecords);
  for (int i = 0; i < kRecords; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), random);  // keys arrive in random order

  auto make = [&](const char* table) {
    std::string name = dir + "/" + table;
    check(table_create_keyed(name.c_str(), 5, kNames, kTypes, 1) == 0, "table_create");
    return name;
  };
  std::string eng = make("ENGINE"), raw = make("RAW"), eng_bulk = make("ENGBULK"), raw_bulk = make("RAWBULK");

  std::printf("storedoc-bench: %d records, keyed table (A10 key in random order, A20, N, S, D)\n\n", kRecords);
  std::printf("%-44s %10s %10s %7s\n", "work", "engine s", "raw s", "ratio");
  auto row = [](const char* what, double e, double r) { std::printf("%-44s %10.3f %10.3f %7.2f\n", what, e, r, e / r); };

  double e = engine_appends(eng, order, false), r = raw_appends(raw + ".DB", order, false);
  row("100000 appends, one commit each", e, r);
  e = engine_appends(eng_bulk, order, true);
  r = raw_appends(raw_bulk + ".DB", order, true);
  row("100000 appends, one bulk commit", e, r);
  double es = 0, rs = 0;
  e = engine_scan(eng, &es);
  r = raw_scan(raw + ".DB", &rs);
  check(es == rs, "scan checksums agree");
  row("full scan: next + get of every field", e, r);
  std::vector<int> keys(kSearches);
  for (int& k : keys) k = std::uniform_int_distribution<int>(0, kRecords - 1)(random);
  e = engine_searches(eng, keys);
  r = raw_searches(raw + ".DB", keys);
  row("10000 key searches + get", e, r);

  // record_goto to random positions, timed one by one, by tenth of the table.
  TableHandle t;
  RecordHandle rec;
  check(table_open(eng.c_str(), &t, 0, 0) == 0 && recbuf_open(t, &rec) == 0, "open");
  std::vector<double> all, tenth[10];
  for (int i = 0; i < kGotos; ++i) {
    RecordNumber n = std::uniform_int_distribution<RecordNumber>(1, kRecords)(random);
    double start = now();
    check(record_goto(t, n) == 0, "record_goto");
    double us = (now() - start) * 1e6;
    all.push_back(us);
    tenth[(n - 1) * 10 / kRecords].push_back(us);
  }
  std::vector<double> with_get;
  for (int i = 0; i < kGotos; ++i) {
    RecordNumber n = std::uniform_int_distribution<RecordNumber>(1, kRecords)(random);
    double start = now();
    check(record_goto(t, n) == 0 && record_get(t, rec) == 0, "record_goto + get");
    with_get.push_back((now() - start) * 1e6);
  }
  table_close(t);
  Raw rawdb(raw + ".DB");
  sqlite3_stmt* offset = rawdb.prepare("SELECT \"Code\", \"Name\", \"Price\", \"Count\", \"Day\" FROM data ORDER BY \"Code\" LIMIT 1 OFFSET ?1");
  std::vector<double> raw_offset;
  for (int i = 0; i < 1000; ++i) {
    RecordNumber n = std::uniform_int_distribution<RecordNumber>(1, kRecords)(random);
    double start = now();
    sqlite3_bind_int(offset, 1, n - 1);
    check(sqlite3_step(offset) == SQLITE_ROW, "raw offset");
    sqlite3_reset(offset);
    raw_offset.push_back((now() - start) * 1e6);
  }
  sqlite3_finalize(offset);
  std::printf("\nrecord_goto to random positions of %d records (microseconds):\n", kRecords);
  std::printf("  median %.2f, with record_get %.2f; raw SQLite LIMIT 1 OFFSET n with its row: median %.2f\n",
              median(all), median(with_get), median(raw_offset));
  std::printf("  median by tenth of the table:");
  for (auto& v : tenth) std::printf(" %.2f", median(v));
  std::printf("\n");
  engine_exit();
  if (argc <= 1) std::filesystem::remove_all(dir);
  return 0;
}
