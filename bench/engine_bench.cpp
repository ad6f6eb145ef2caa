// The table engine against raw SQLite doing the same work on files of the same
// kind (WAL, synchronous NORMAL, prepared statements), each measure repeated
// with its minimum and median. Every measure counts what a program pays: the
// open is a measure of its own and is inside the scan; a position is set and
// its record read (record_goto + record_get) against a fetch by rowid; gets and
// key searches are broken down by where the record lies (first, middle, last
// tenth of the table); walks that update or delete every record they pass are
// measured as the stock reorganisation runs them.
//
//   storedoc-bench [--records N]... [--runs R] [--dir DIR] [--only NAME]
// Without --records: 100000 and 1000000 records; --only runs the measures
// whose names hold NAME. The results of the engine and
// of raw SQLite are compared; a difference ends the run with status 1.
#include <sqlite3.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_codes.h"

namespace {

void check(bool ok, const char* what) { check_or_exit(ok, "storedoc-bench", what); }

const char* kNames[] = {"Code", "Name", "Price", "Count", "Day"};
const char* kTypes[] = {"A10", "A20", "N", "S", "D"};
constexpr const char* kCols = "\"Code\", \"Name\", \"Price\", \"Count\", \"Day\"";

std::string code_of(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "G%08d", n);
  return buf;
}

// A raw connection on a table file made by the engine, set up as the engine sets its own.
struct Raw {
  sqlite3* db = nullptr;
  explicit Raw(const std::string& path) {
    check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK,
          "raw open");
    sqlite3_busy_timeout(db, 3000);
    check(
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) == SQLITE_OK,
        "raw pragmas");
  }
  ~Raw() { sqlite3_close(db); }
  sqlite3_stmt* prepare(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK, sql.c_str());
    return st;
  }
  void exec(sqlite3_stmt* st) {
    check(sqlite3_step(st) == SQLITE_DONE, "raw statement");
    sqlite3_reset(st);
  }
};

// What a reader does with a record: every field goes into a sum.
struct Sum {
  double value = 0;
  void add(const char* code, const char* name, double price, int count, int day) {
    value += price + count + day + code[8] + name[0];
  }
};

void engine_add(RecordHandle r, Sum* sum) {
  char code[11], name[21];
  double price;
  short count;
  DateValue day;
  check(get_alpha(r, 1, sizeof code, code) == 0 && get_alpha(r, 2, sizeof name, name) == 0 &&
            get_double(r, 3, &price) == 0 && get_short(r, 4, &count) == 0 && get_date(r, 5, &day) == 0,
        "engine fields");
  sum->add(code, name, price, count, day);
}

void raw_add(sqlite3_stmt* st, int first, Sum* sum) {
  char code[11], name[21];
  int a = std::min(sqlite3_column_bytes(st, first), 10), b = std::min(sqlite3_column_bytes(st, first + 1), 20);
  std::memcpy(code, sqlite3_column_blob(st, first), static_cast<size_t>(a));
  code[a] = 0;
  std::memcpy(name, sqlite3_column_blob(st, first + 1), static_cast<size_t>(b));
  name[b] = 0;
  sum->add(code, name, sqlite3_column_double(st, first + 2), sqlite3_column_int(st, first + 3),
           sqlite3_column_int(st, first + 4));
}

void fill(RecordHandle r, int n) {
  std::string code = code_of(n);
  put_alpha(r, 1, code.c_str());
  put_alpha(r, 2, "Goods name for bench");
  put_double(r, 3, n * 0.25);
  put_short(r, 4, static_cast<short>(n % 30000));
  put_date(r, 5, 728000 + n % 3000);
}

void bind_fields(sqlite3_stmt* st, int n) {
  std::string code = code_of(n);
  sqlite3_bind_blob(st, 1, code.data(), static_cast<int>(code.size()), SQLITE_TRANSIENT);
  sqlite3_bind_blob(st, 2, "Goods name for bench", 20, SQLITE_STATIC);
  sqlite3_bind_double(st, 3, n * 0.25);
  sqlite3_bind_int(st, 4, n % 30000);
  sqlite3_bind_int(st, 5, 728000 + n % 3000);
}

struct Engine {
  TableHandle t = 0;
  RecordHandle r = 0;
  explicit Engine(const std::string& name) {
    check(table_open(name.c_str(), &t, 0, 0) == 0 && recbuf_open(t, &r) == 0, "engine open");
  }
  ~Engine() { table_close(t); }
};

// One measure: seconds of each run divided by the operations of a run.
// An open of a table, the get of its first record (added to sum) and the
// close: the engine's, and raw SQLite's with the statement sql.
void engine_first(const std::string& name, Sum* sum) {
  Engine e(name);
  check(record_get(e.t, e.r) == 0, "get after open");
  engine_add(e.r, sum);
}
void raw_first(const std::string& path, const std::string& sql, Sum* sum) {
  Raw db(path);
  sqlite3_stmt* st = db.prepare(sql);
  check(sqlite3_step(st) == SQLITE_ROW, "raw first");
  raw_add(st, 0, sum);
  sqlite3_finalize(st);
}

struct Series {
  std::vector<double> us;
  void add(double seconds, double ops) { us.push_back(seconds * 1e6 / ops); }
  double min() const { return *std::min_element(us.begin(), us.end()); }
  double median() const {
    std::vector<double> v = us;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
};

// Times engine(i, j) and raw(i, j) over the operations [0, n) in alternating
// blocks, so that a busy moment of the machine falls on both alike.
template <class E, class R>
void alternate(int n, E engine, R raw, double* te, double* tr) {
  const int block = std::max(1, n / 20);
  *te = *tr = 0;
  for (int i = 0; i < n; i += block) {
    int j = std::min(n, i + block);
    double start = now();
    engine(i, j);
    *te += now() - start;
    start = now();
    raw(i, j);
    *tr += now() - start;
  }
}

// As alternate, the times of the n operations added to the engine's and raw's series.
template <class E, class R>
void measure(int n, E engine, R raw, Series* se, Series* sr) {
  double te, tr;
  alternate(n, engine, raw, &te, &tr);
  se->add(te, n);
  sr->add(tr, n);
}

void row(int records, const char* what, const Series& e, const Series& r) {
  std::printf("%8d  %-42s %10.2f %10.2f %10.2f %10.2f %6.2f\n", records, what, e.median(), e.min(), r.median(), r.min(),
              e.median() / r.median());
  std::fflush(stdout);
}

struct Bench {
  int records = 0;
  int runs = 5;
  std::string dir;
  std::string eng, raw;  // table names; raw's file is raw + ".DB"
  std::mt19937 random{4711};
  int next_key = 0;  // keys of appended records go on from here

  // n operations, fewer on a small table (the smoke run of the tests).
  int ops(int n) const { return std::min(n, records / 4); }
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }
  // Keys (0-based ranks of the original records) in a tenth of the table: 0 first, 4 middle, 9 last.
  std::vector<int> keys_in_tenth(int tenth, int count) {
    std::vector<int> v(static_cast<size_t>(count));
    int lo = static_cast<int>(static_cast<int64_t>(records) * tenth / 10);
    int hi = static_cast<int>(static_cast<int64_t>(records) * (tenth + 1) / 10) - 1;
    for (int& k : v) k = pick(lo, hi);
    return v;
  }

  // Both tables hold the same records, the keys appended in random order.
  void build() {
    eng = dir + "/ENG" + std::to_string(records);
    raw = dir + "/RAW" + std::to_string(records);
    check(table_create_keyed(eng.c_str(), 5, kNames, kTypes, 1) == 0, "table_create");
    std::vector<int> order(static_cast<size_t>(records));
    for (int i = 0; i < records; ++i) order[static_cast<size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), random);
    {
      Engine e(eng);
      check(engine_begin_bulk(e.t) == 0, "begin bulk");
      for (int n : order) {
        fill(e.r, n);
        check(record_append(e.t, e.r) == 0, "bulk append");
      }
      check(engine_end_bulk(e.t) == 0, "end bulk");
    }
    {
      Raw db(eng + ".DB");
      check(sqlite3_exec(db.db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) == SQLITE_OK,
            "checkpoint");
    }
    std::filesystem::copy_file(eng + ".DB", raw + ".DB");
    next_key = records;
  }

  // Opening a table and reading its first record. The opens of the engine
  // and of raw SQLite alternate in blocks, so that a busy moment of the
  // machine falls on both alike.
  void open_measure(const std::string& name, const char* what) {
    const int kBlocks = 10, kOpens = std::max(1, ops(200) / kBlocks);
    Series se, sr;
    std::string sql = std::string("SELECT ") + kCols + " FROM data ORDER BY \"Code\" LIMIT 1";
    Sum a, b;
    for (int run = -1; run < runs; ++run) {  // run -1 warms both up, untimed
      double te = 0, tr = 0;
      for (int block = 0; block < kBlocks; ++block) {
        double start = now();
        for (int i = 0; i < kOpens; ++i) engine_first(name, &a);
        te += now() - start;
        start = now();
        for (int i = 0; i < kOpens; ++i) raw_first((name == eng ? raw : name) + ".DB", sql, &b);
        tr += now() - start;
      }
      if (run < 0) continue;
      se.add(te, kBlocks * kOpens);
      sr.add(tr, kBlocks * kOpens);
    }
    check(a.value == b.value, "first records agree");
    row(records, what, se, sr);
  }

  // The first open of a table after another connection wrote it and let it
  // go (the log checkpointed and removed at that close): open, get of the
  // first record, close, each after one record was appended on a connection
  // of its own. The writes are not timed. A table of its own (a copy of the
  // one measured), so that the others keep their records.
  void open_after_write() {
    const int kOpens = std::max(1, ops(200));
    const std::string mine = dir + "/AFTER" + std::to_string(records),
                      theirs = dir + "/RAWAFTER" + std::to_string(records);
    std::filesystem::copy_file(eng + ".DB", mine + ".DB", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(raw + ".DB", theirs + ".DB", std::filesystem::copy_options::overwrite_existing);
    int key = next_key;
    Series se, sr;
    std::string sql = std::string("SELECT ") + kCols + " FROM data ORDER BY \"Code\" LIMIT 1";
    std::string insert = std::string("INSERT INTO data (") + kCols + ") VALUES (?1, ?2, ?3, ?4, ?5)";
    Sum a, b;
    for (int run = -1; run < runs; ++run) {  // run -1 warms both up, untimed
      double te = 0, tr = 0;
      for (int i = 0; i < kOpens; ++i) {
        {
          Engine w(mine);
          fill(w.r, key++);
          check(record_append(w.t, w.r) == 0, "append before open");
        }
        double start = now();
        engine_first(mine, &a);
        te += now() - start;
        {
          Raw w(theirs + ".DB");
          sqlite3_stmt* st = w.prepare(insert);
          bind_fields(st, key - 1);
          w.exec(st);
          sqlite3_finalize(st);
        }
        start = now();
        raw_first(theirs + ".DB", sql, &b);
        tr += now() - start;
      }
      if (run < 0) continue;
      se.add(te, kOpens);
      sr.add(tr, kOpens);
    }
    check(a.value == b.value, "first records agree");
    row(records, "first open + get + close after a write", se, sr);
    check(table_delete(mine.c_str()) == 0, "delete the copy");
    std::filesystem::remove(theirs + ".DB");
  }

  // The same on a small table under the second of two registered passwords:
  // each password is hashed once for the table, at its first open.
  void open_protected() {
    std::string name = dir + "/PROT" + std::to_string(records);
    check(table_create_keyed(name.c_str(), 5, kNames, kTypes, 1) == 0, "table_create");
    {
      Engine e(name);
      for (int n = 0; n < 100; ++n) {
        fill(e.r, n);
        check(record_append(e.t, e.r) == 0, "append");
      }
    }
    check(table_protect(name.c_str(), "second password") == 0, "protect");
    check(password_add("first password") == 0 && password_add("second password") == 0, "passwords");
    open_measure(name, "open + get, table under the 2nd password");
  }

  // Open, then next + get of every record, then close.
  void scan() {
    Series se, sr;
    for (int run = 0; run < runs; ++run) {
      Sum a, b;
      int count = 0;
      double start = now();
      {
        Engine e(eng);
        for (short rc = record_first(e.t); rc == 0; rc = record_next(e.t)) {
          check(record_get(e.t, e.r) == 0, "record_get");
          engine_add(e.r, &a);
          ++count;
        }
      }
      se.add(now() - start, records);
      check(count == records, "scan count");
      count = 0;
      start = now();
      {
        Raw db(raw + ".DB");
        sqlite3_stmt* st = db.prepare(std::string("SELECT ") + kCols + " FROM data ORDER BY \"Code\"");
        while (sqlite3_step(st) == SQLITE_ROW) {
          raw_add(st, 0, &b);
          ++count;
        }
        sqlite3_finalize(st);
      }
      sr.add(now() - start, records);
      check(count == records && a.value == b.value, "scans agree");
    }
    row(records, "full scan: next + get, per record", se, sr);
  }

  // The first record_goto after the open numbers the records (builds the
  // position index); raw SQLite reads the same keys in order into an array.
  void first_goto() {
    Series se, sr;
    for (int run = 0; run < runs; ++run) {
      Engine e(eng);
      double start = now();
      check(record_goto(e.t, records / 2) == 0, "first goto");
      se.add(now() - start, 1);
      Raw db(raw + ".DB");
      sqlite3_stmt* st = db.prepare("SELECT __seq__, \"Code\" FROM data ORDER BY \"Code\"");
      start = now();
      std::vector<std::pair<int64_t, std::string>> keys;
      while (sqlite3_step(st) == SQLITE_ROW)
        keys.emplace_back(sqlite3_column_int64(st, 0), std::string(static_cast<const char*>(sqlite3_column_blob(st, 1)),
                                                                   static_cast<size_t>(sqlite3_column_bytes(st, 1))));
      sr.add(now() - start, 1);
      sqlite3_finalize(st);
      check(keys.size() == static_cast<size_t>(records), "raw keys");
    }
    row(records, "first goto: number every record", se, sr);
  }

  // record_goto + record_get at random positions of a tenth, against a fetch
  // by rowid of the same records.
  void gotos(int tenth, const char* what) {
    const int kOps = ops(20000);
    Series se, sr;
    Engine e(eng);
    Raw db(raw + ".DB");
    check(record_goto(e.t, 1) == 0, "goto");  // numbers the records before the clock runs
    sqlite3_stmt* rowid_of = db.prepare("SELECT __seq__ FROM data WHERE \"Code\" = ?1");
    sqlite3_stmt* fetch = db.prepare(std::string("SELECT ") + kCols + " FROM data WHERE __seq__ = ?1");
    for (int run = 0; run < runs; ++run) {
      std::vector<int> keys = keys_in_tenth(tenth, kOps);
      std::vector<int64_t> rowids;
      for (int k : keys) {
        std::string code = code_of(k);
        sqlite3_bind_blob(rowid_of, 1, code.data(), static_cast<int>(code.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(rowid_of) == SQLITE_ROW, "rowid");
        rowids.push_back(sqlite3_column_int64(rowid_of, 0));
        sqlite3_reset(rowid_of);
      }
      Sum a, b;
      measure(
          kOps,
          [&](int i, int j) {
            for (; i < j; ++i) {
              check(record_goto(e.t, keys[static_cast<size_t>(i)] + 1) == 0 && record_get(e.t, e.r) == 0, "goto + get");
              engine_add(e.r, &a);
            }
          },
          [&](int i, int j) {
            for (; i < j; ++i) {
              sqlite3_bind_int64(fetch, 1, rowids[static_cast<size_t>(i)]);
              check(sqlite3_step(fetch) == SQLITE_ROW, "fetch by rowid");
              raw_add(fetch, 0, &b);
              sqlite3_reset(fetch);
            }
          },
          &se, &sr);
      check(a.value == b.value, "gotos agree");
    }
    sqlite3_finalize(rowid_of);
    sqlite3_finalize(fetch);
    row(records, what, se, sr);
  }

  // search_field on the key + record_get, against a select by key.
  void searches(int tenth, const char* what) {
    const int kOps = ops(20000);
    Series se, sr;
    Engine e(eng);
    RecordHandle key;
    check(recbuf_open(e.t, &key) == 0, "recbuf");
    Raw db(raw + ".DB");
    sqlite3_stmt* st = db.prepare(std::string("SELECT ") + kCols + " FROM data WHERE \"Code\" = ?1");
    for (int run = 0; run < runs; ++run) {
      std::vector<int> keys = keys_in_tenth(tenth, kOps);
      std::vector<std::string> codes;
      for (int k : keys) codes.push_back(code_of(k));
      Sum a, b;
      measure(
          kOps,
          [&](int i, int j) {
            for (; i < j; ++i) {
              put_alpha(key, 1, codes[static_cast<size_t>(i)].c_str());
              check(search_field(e.t, key, 1, 0) == 0 && record_get(e.t, e.r) == 0, "search + get");
              engine_add(e.r, &a);
            }
          },
          [&](int i, int j) {
            for (; i < j; ++i) {
              const std::string& code = codes[static_cast<size_t>(i)];
              sqlite3_bind_blob(st, 1, code.data(), static_cast<int>(code.size()), SQLITE_STATIC);
              check(sqlite3_step(st) == SQLITE_ROW, "raw search");
              raw_add(st, 0, &b);
              sqlite3_reset(st);
            }
          },
          &se, &sr);
      check(a.value == b.value, "searches agree");
    }
    sqlite3_finalize(st);
    row(records, what, se, sr);
  }

  // A search on a field that is not the key: the first record with a value,
  // then the next ones after it. Every record has the same name; one in 3000
  // has a given day.
  void field_search(bool name) {
    const int kOps = name ? ops(2000) : std::min(30, records / 3000);
    if (kOps < 1) return;
    const char* col = name ? "\"Name\"" : "\"Day\"";
    FieldHandle field = name ? 2 : 5;
    Series se, sr;
    Engine e(eng);
    RecordHandle key;
    check(recbuf_open(e.t, &key) == 0, "recbuf");
    Raw db(raw + ".DB");
    sqlite3_stmt* st = db.prepare(std::string("SELECT ") + kCols + " FROM data WHERE " + col +
                                  " IS ?1 AND \"Code\" > ?2 ORDER BY \"Code\" LIMIT 1");
    for (int run = 0; run < runs; ++run) {
      Sum a, b;
      int day = 728000 + pick(0, 2999);
      std::string last;
      measure(
          kOps,
          [&](int i, int j) {
            if (i == 0) {
              check(record_first(e.t) == 0, "first");
              check((name ? put_alpha(key, 2, "Goods name for bench") : put_date(key, 5, day)) == 0, "put");
            }
            for (; i < j; ++i) {
              check(search_field(e.t, key, field, i ? 1 : 0) == 0 && record_get(e.t, e.r) == 0, "field search");
              engine_add(e.r, &a);
            }
          },
          [&](int i, int j) {
            for (; i < j; ++i) {
              if (name)
                sqlite3_bind_blob(st, 1, "Goods name for bench", 20, SQLITE_STATIC);
              else
                sqlite3_bind_int(st, 1, day);
              sqlite3_bind_blob(st, 2, last.data(), static_cast<int>(last.size()), SQLITE_TRANSIENT);
              check(sqlite3_step(st) == SQLITE_ROW, "raw field search");
              raw_add(st, 0, &b);
              last.assign(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                          static_cast<size_t>(sqlite3_column_bytes(st, 0)));
              sqlite3_reset(st);
            }
          },
          &se, &sr);
      check(a.value == b.value, "field searches agree");
    }
    sqlite3_finalize(st);
    row(records, name ? "non-key search, every record matches" : "non-key search, one in 3000 matches", se, sr);
  }

  // A search on a field that is not the key for a value no record has, so
  // the whole table is searched: against the better of SQLite's two plans,
  // its own and the walk of the key's index.
  void rare_search() {
    const int kOps = std::max(1, std::min(20, 2000000 / std::max(records, 1)));
    Series se, sr;
    Engine e(eng);
    RecordHandle key;
    check(recbuf_open(e.t, &key) == 0, "recbuf");
    Raw db(raw + ".DB");
    const std::string tail = " WHERE \"Name\" IS ?1 ORDER BY \"Code\" LIMIT 1";
    sqlite3_stmt* own = db.prepare(std::string("SELECT ") + kCols + " FROM data" + tail);
    sqlite3_stmt* walk = db.prepare(std::string("SELECT ") + kCols + " FROM data INDEXED BY data_key" + tail);
    for (int run = 0; run < runs; ++run) {
      double te = 0, tr = 0, tw = 0, unused = 0;
      auto raw_plan = [&](sqlite3_stmt* st, int n) {
        for (int i = 0; i < n; ++i) {
          sqlite3_bind_blob(st, 1, "no such name", 12, SQLITE_STATIC);
          check(sqlite3_step(st) == SQLITE_DONE, "raw rare search");
          sqlite3_reset(st);
        }
      };
      alternate(
          kOps,
          [&](int i, int j) {
            check(put_alpha(key, 2, "no such name") == 0, "put");
            for (; i < j; ++i) check(search_field(e.t, key, 2, 0) == kEngineNotFound, "rare search");
          },
          [&](int i, int j) { raw_plan(own, j - i); }, &te, &tr);
      alternate(
          kOps, [&](int, int) {}, [&](int i, int j) { raw_plan(walk, j - i); }, &unused, &tw);
      se.add(te, kOps);
      sr.add(std::min(tr, tw), kOps);
    }
    sqlite3_finalize(own);
    sqlite3_finalize(walk);
    row(records, "non-key search, no record matches", se, sr);
  }

  // Appends of new keys in random order, one commit each or in one bulk commit.
  void appends(bool bulk) {
    const int kOps = ops(bulk ? 20000 : 5000);
    Series se, sr;
    for (int run = 0; run < runs; ++run) {
      std::vector<int> keys(static_cast<size_t>(kOps));
      for (int& k : keys) k = next_key++;
      std::shuffle(keys.begin(), keys.end(), random);
      double start = now();
      {
        Engine e(eng);
        if (bulk) check(engine_begin_bulk(e.t) == 0, "begin bulk");
        for (int k : keys) {
          fill(e.r, k);
          check(record_append(e.t, e.r) == 0, "append");
        }
        if (bulk) check(engine_end_bulk(e.t) == 0, "end bulk");
      }
      se.add(now() - start, kOps);
      start = now();
      {
        Raw db(raw + ".DB");
        sqlite3_stmt* begin = db.prepare("BEGIN IMMEDIATE");
        sqlite3_stmt* commit = db.prepare("COMMIT");
        sqlite3_stmt* insert = db.prepare(std::string("INSERT INTO data (") + kCols + ") VALUES (?1, ?2, ?3, ?4, ?5)");
        if (bulk) db.exec(begin);
        for (int k : keys) {
          if (!bulk) db.exec(begin);
          bind_fields(insert, k);
          db.exec(insert);
          if (!bulk) db.exec(commit);
        }
        if (bulk) db.exec(commit);
        sqlite3_finalize(begin);
        sqlite3_finalize(commit);
        sqlite3_finalize(insert);
      }
      sr.add(now() - start, kOps);
    }
    row(records, bulk ? "appends, one bulk commit, per record" : "appends, one commit each, per record", se, sr);
  }

  // The walk of the stock reorganisation over the first records: get, then
  // update (or delete), then next; raw SQLite reads the records in batches of
  // the same size and writes each in a transaction of its own.
  void walk(bool remove) {
    const int kOps = ops(5000);
    Series se, sr;
    for (int run = 0; run < runs; ++run) {
      Sum a, b;
      double start = now();
      {
        Engine e(eng);
        short rc = record_first(e.t);
        for (int i = 0; i < kOps && rc == 0; ++i) {
          check(record_get(e.t, e.r) == 0, "walk get");
          engine_add(e.r, &a);
          if (remove) {
            check(record_delete(e.t) == 0, "walk delete");
          } else {
            short count = 0;
            get_short(e.r, 4, &count);
            put_short(e.r, 4, static_cast<short>((count + 1) % 30000));
            check(record_update(e.t, e.r) == 0, "walk update");
          }
          rc = record_next(e.t);
        }
      }
      se.add(now() - start, kOps);
      start = now();
      {
        Raw db(raw + ".DB");
        sqlite3_stmt* begin = db.prepare("BEGIN IMMEDIATE");
        sqlite3_stmt* commit = db.prepare("COMMIT");
        sqlite3_stmt* batch = db.prepare(std::string("SELECT __seq__, ") + kCols +
                                         " FROM data WHERE \"Code\" > ?1 ORDER BY \"Code\" LIMIT 128");
        sqlite3_stmt* write = db.prepare(remove ? "DELETE FROM data WHERE __seq__ = ?1"
                                                : "UPDATE data SET \"Count\" = ?2 WHERE __seq__ = ?1");
        std::string last;
        int done = 0;
        while (done < kOps) {
          struct Item {
            int64_t rowid;
            int count;
          };
          std::vector<Item> items;
          sqlite3_bind_blob(batch, 1, last.data(), static_cast<int>(last.size()), SQLITE_TRANSIENT);
          while (sqlite3_step(batch) == SQLITE_ROW && done + static_cast<int>(items.size()) < kOps) {
            raw_add(batch, 1, &b);
            items.push_back({sqlite3_column_int64(batch, 0), sqlite3_column_int(batch, 4)});
            last.assign(static_cast<const char*>(sqlite3_column_blob(batch, 1)),
                        static_cast<size_t>(sqlite3_column_bytes(batch, 1)));
          }
          sqlite3_reset(batch);
          check(!items.empty(), "raw batch");
          for (const Item& item : items) {
            db.exec(begin);
            sqlite3_bind_int64(write, 1, item.rowid);
            if (!remove) sqlite3_bind_int(write, 2, (item.count + 1) % 30000);
            db.exec(write);
            db.exec(commit);
          }
          done += static_cast<int>(items.size());
        }
        for (sqlite3_stmt* st : {begin, commit, batch, write}) sqlite3_finalize(st);
      }
      sr.add(now() - start, kOps);
      check(a.value == b.value, "walks agree");
    }
    row(records, remove ? "delete walk: get + delete + next" : "update walk: get + update + next", se, sr);
  }

  // The measures whose names hold only (all without it).
  void all(const std::string& only) {
    build();
    auto want = [&](const char* name) { return only.empty() || std::string(name).find(only) != std::string::npos; };
    if (want("open")) {
      open_measure(eng, "open + get of record 1 + close");
      open_after_write();
      open_protected();
    }
    if (want("scan")) scan();
    if (want("first goto")) first_goto();
    if (want("goto")) {
      gotos(0, "goto + get, first tenth");
      gotos(4, "goto + get, middle tenth");
      gotos(9, "goto + get, last tenth");
    }
    if (want("key search")) {
      searches(0, "key search + get, first tenth");
      searches(4, "key search + get, middle tenth");
      searches(9, "key search + get, last tenth");
    }
    if (want("non-key")) {
      field_search(true);
      field_search(false);
      rare_search();
    }
    if (want("appends")) {
      appends(false);
      appends(true);
    }
    if (want("walk")) {
      walk(false);
      walk(true);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (usage_asked(argc, argv, "usage: storedoc-bench [--records N]... [--runs R] [--dir DIR] [--only NAME]\n"))
    return 0;
  std::vector<int> sizes;
  int runs = 5;
  std::string dir, only;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--records" && i + 1 < argc)
      sizes.push_back(std::atoi(argv[++i]));
    else if (a == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--dir" && i + 1 < argc)
      dir = argv[++i];
    else if (a == "--only" && i + 1 < argc)
      only = argv[++i];
    else {
      std::fprintf(stderr, "usage: storedoc-bench [--records N]... [--runs R] [--dir DIR] [--only NAME]\n");
      return 2;
    }
  }
  if (sizes.empty()) sizes = {100000, 1000000};
  for (int n : sizes) check(n >= 100, "at least 100 records");
  char tmpl[] = "/tmp/storedoc-bench-XXXXXX";
  bool own_dir = dir.empty();
  if (own_dir) {
    check(mkdtemp(tmpl) != nullptr, "mkdtemp");
    dir = tmpl;
  }
  check(engine_init() == 0, "engine_init");
  std::printf("storedoc-bench: keyed table (A10 key appended in random order, A20, N, S, D), %d runs each;\n", runs);
  std::printf("microseconds per operation (median and minimum of the runs), ratio of the medians\n\n");
  std::printf("%8s  %-42s %10s %10s %10s %10s %6s\n", "records", "measure", "engine", "min", "raw", "min", "ratio");
  for (int n : sizes) {
    Bench b;
    b.records = n;
    b.runs = runs;
    b.dir = dir;
    b.all(only);
  }
  engine_exit();
  if (own_dir) std::filesystem::remove_all(dir);
  return 0;
}
