// The table engine on a PostgreSQL server against libpq doing the same work on
// the same server: appends (one commit each), a full scan, key searches,
// positions (goto + get) and stock notes (the unit: the goods' record read
// under lock, updated, the note appended, committed). Each measure runs
// several times, the two sides alternating, first one and then the other
// first; the medians in microseconds per operation and their ratio.
//
//   storedoc-server-bench [--server URL] [--records N] [--runs R] [--no-pin]
// The benchmark and every server process of its database share one CPU
// (unless --no-pin, or when the system refuses): on a machine with many
// cores a round trip takes about 20 or about 70 microseconds depending on
// where the scheduler happens to put a connection's server process, which
// decides a ratio more than the work on either side does.
// The server: --server, else STOREDOC_TEST_SERVER (scripts/test-server.sh);
// without either the benchmark says so and ends with 0. It works in a database
// of its own, made from the server's maintenance database and dropped at the
// end. The engine's results are compared with libpq's; a difference ends the
// run with status 1.
#include <libpq-fe.h>
#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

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
#include "platform/engine/server_session.h"

namespace {

void check(bool ok, const char* what) { check_or_exit(ok, "storedoc-server-bench", what); }

// The chunks a measure's operations are split into, the two sides taking turns.
constexpr int kChunks = 20;

const char* kNames[] = {"Code", "Name", "Price", "Count", "Day"};
const char* kTypes[] = {"A10", "A20", "N", "S", "D"};
const char* kNoteNames[] = {"NoteNo", "Code", "Count", "Day"};
const char* kNoteTypes[] = {"A10", "A10", "S", "D"};

std::string code_of(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "G%08d", n);
  return buf;
}
std::string name_of(int n) { return "Goods number " + std::to_string(n); }

// A libpq connection with prepared statements, as a program written straight
// on libpq would keep it.
struct Raw {
  PGconn* conn = nullptr;
  explicit Raw(const std::string& url) {
    conn = PQconnectdb(url.c_str());
    check(PQstatus(conn) == CONNECTION_OK, "raw connection");
  }
  ~Raw() { PQfinish(conn); }
  void exec(const char* sql) {
    PGresult* r = PQexec(conn, sql);
    ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) std::fprintf(stderr, "%s: %s", sql, PQerrorMessage(conn));
    check(st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK, "raw statement");
    PQclear(r);
  }
  void prepare(const char* name, const char* sql) {
    PGresult* r = PQprepare(conn, name, sql, 0, nullptr);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) std::fprintf(stderr, "%s: %s", sql, PQerrorMessage(conn));
    check(PQresultStatus(r) == PGRES_COMMAND_OK, "raw prepare");
    PQclear(r);
  }
  // Runs a prepared statement; its result (to be cleared by the caller).
  PGresult* run(const char* name, std::initializer_list<std::pair<std::string, bool>> params) {
    const char* values[8] = {};
    int lengths[8] = {}, formats[8] = {}, n = 0;
    for (const auto& [value, binary] : params) {
      values[n] = value.c_str();
      lengths[n] = static_cast<int>(value.size());
      formats[n] = binary ? 1 : 0;
      ++n;
    }
    PGresult* r = PQexecPrepared(conn, name, n, values, lengths, formats, 0);
    ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) std::fprintf(stderr, "%s: %s", name, PQerrorMessage(conn));
    check(st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK, "raw prepared statement");
    return r;
  }
  void run_and_clear(const char* name, std::initializer_list<std::pair<std::string, bool>> params) {
    PQclear(run(name, params));
  }
};

std::string bytes_of(const char* hex) {
  std::string out;
  for (const char* p = hex + 2; p[0] && p[1]; p += 2) {
    auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    out.push_back(static_cast<char>(nibble(p[0]) * 16 + nibble(p[1])));
  }
  return out;
}

// What a reader does with a record: every field goes into a sum.
struct Sum {
  double value = 0;
  void add(const std::string& code, const std::string& name, double price, int count, int day) {
    value += price + count + day + (code.size() > 8 ? code[8] : 0) + (name.empty() ? 0 : name[0]);
  }
};

void raw_add(PGresult* r, int row, Sum* sum) {
  sum->add(bytes_of(PQgetvalue(r, row, 0)), bytes_of(PQgetvalue(r, row, 1)), std::atof(PQgetvalue(r, row, 2)),
           std::atoi(PQgetvalue(r, row, 3)), std::atoi(PQgetvalue(r, row, 4)));
}

void engine_add(RecordHandle r, Sum* sum) {
  char code[11], name[21];
  double price;
  short count;
  DateValue day;
  check(get_alpha(r, 1, sizeof code, code) == 0 && get_alpha(r, 2, sizeof name, name) == 0 &&
            get_double(r, 3, &price) == 0 && get_short(r, 4, &count) == 0 && get_date(r, 5, &day) == 0,
        "engine get");
  sum->add(code, name, price, count, static_cast<int>(day));
}

void engine_fill(RecordHandle r, int n) {
  check(recbuf_empty(r) == 0 && put_alpha(r, 1, code_of(n).c_str()) == 0 && put_alpha(r, 2, name_of(n).c_str()) == 0 &&
            put_double(r, 3, n * 0.25) == 0 && put_short(r, 4, static_cast<short>(n % 1000)) == 0 &&
            put_date(r, 5, 730000 + n % 3650) == 0,
        "engine put");
}

// One CPU for the benchmark and the server processes of its database.
struct Pinning {
  bool wanted = true;
  bool refused = false;
  int cpu = -1;
  size_t backends = 0;
  // Pins this process (the first time) and every server process of dbname
  // seen through conn; processes that came since the last call included.
  void apply(PGconn* conn, const std::string& dbname) {
    if (!wanted || refused) return;
    cpu_set_t set;
    if (cpu < 0) {
      cpu = sched_getcpu();
      CPU_ZERO(&set);
      CPU_SET(cpu, &set);
      if (cpu < 0 || sched_setaffinity(0, sizeof set, &set) != 0) {
        refused = true;
        return;
      }
    }
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    const char* values[1] = {dbname.c_str()};
    PGresult* r = PQexecParams(conn, "SELECT pid FROM pg_stat_activity WHERE datname = $1", 1, nullptr, values, nullptr,
                               nullptr, 0);
    size_t seen = 0;
    for (int row = 0; PQresultStatus(r) == PGRES_TUPLES_OK && row < PQntuples(r); ++row) {
      if (sched_setaffinity(static_cast<pid_t>(std::atoi(PQgetvalue(r, row, 0))), sizeof set, &set) != 0)
        refused = true;
      ++seen;
    }
    backends = std::max(backends, seen);
    PQclear(r);
  }
  void describe() const {
    if (!wanted)
      std::printf("processes not pinned (--no-pin)\n\n");
    else if (refused)
      std::printf("processes not pinned (the system refused)\n\n");
    else
      std::printf("the benchmark and the %zu server processes of its database on CPU %d\n\n", backends, cpu);
  }
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Bench {
  int records = 20000;
  int runs = 5;
  std::string dir, url;
  std::string goods, notes;  // the engine's table names
  TableHandle gt = 0, nt = 0;
  RecordHandle gr = 0, nr = 0;
  std::vector<int> order;  // the appended numbers in the order they went in
  int next_number = 0;     // the next number to append
  int next_note = 0;
  Pinning pinning;
  PGconn* pin_conn = nullptr;  // the connection that finds the server processes
  std::string dbname;

  // Each run does the count of operations in chunks, the two sides taking
  // turns chunk by chunk (and starting in turn), so that a busy moment of a
  // shared machine falls on both; a side's time in a run is the sum of its
  // chunks. The work of a chunk is the operations begin..end-1.
  using Work = std::function<void(int begin, int end, Sum*)>;
  void measure(const char* label, int count, int chunks, const Work& engine, const Work& raw) {
    std::vector<double> e, r;
    for (int run = 0; run < runs; ++run) {
      if (pin_conn) pinning.apply(pin_conn, dbname);
      Sum es, rs;
      double et = 0, rt = 0;
      for (int c = 0; c < chunks; ++c) {
        const int begin = count * c / chunks, end = count * (c + 1) / chunks;
        for (int side = 0; side < 2; ++side) {
          bool engine_side = (side == 0) == ((run + c) % 2 == 0);
          double t0 = now();
          if (engine_side)
            engine(begin, end, &es);
          else
            raw(begin, end, &rs);
          (engine_side ? et : rt) += now() - t0;
        }
      }
      e.push_back(et * 1e6 / count);
      r.push_back(rt * 1e6 / count);
      check(es.value == rs.value, label);
    }
    double me = median(e), mr = median(r);
    std::printf("%-44s %10.1f %10.1f %6.2f\n", label, me, mr, me / mr);
    std::fflush(stdout);
  }

  void run_all(Raw& raw) {
    // Both tables filled with the same records in the same random order.
    goods = dir + "/DATA/GOODS";
    notes = dir + "/DATA/NOTES";
    check(table_create_keyed(goods.c_str(), 5, kNames, kTypes, 1) == 0, "create goods");
    check(table_create(notes.c_str(), 4, kNoteNames, kNoteTypes) == 0, "create notes");
    raw.exec("CREATE SCHEMA raw");
    raw.exec(
        "CREATE TABLE raw.goods (\"__seq__\" bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
        "f1 bytea CHECK (octet_length(f1) <= 10), f2 bytea CHECK (octet_length(f2) <= 20), "
        "f3 double precision, f4 smallint, f5 integer, UNIQUE NULLS NOT DISTINCT (f1))");
    raw.exec(
        "CREATE TABLE raw.notes (\"__seq__\" bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
        "f1 bytea, f2 bytea, f3 smallint, f4 integer)");
    raw.prepare("append", "INSERT INTO raw.goods (f1, f2, f3, f4, f5) VALUES ($1, $2, $3, $4, $5)");
    raw.prepare("scan", "SELECT f1, f2, f3, f4, f5 FROM raw.goods ORDER BY f1 NULLS FIRST");
    raw.prepare("by_key", "SELECT f1, f2, f3, f4, f5 FROM raw.goods WHERE f1 = $1");
    raw.prepare("by_seq", "SELECT f1, f2, f3, f4, f5 FROM raw.goods WHERE \"__seq__\" = $1");
    raw.prepare("seqs", "SELECT \"__seq__\" FROM raw.goods ORDER BY f1 NULLS FIRST");
    raw.prepare("lock", "SELECT f4 FROM raw.goods WHERE f1 = $1 FOR UPDATE");
    raw.prepare("update", "UPDATE raw.goods SET f4 = $2 WHERE f1 = $1");
    raw.prepare("note", "INSERT INTO raw.notes (f1, f2, f3, f4) VALUES ($1, $2, $3, $4)");
    check(table_open(goods.c_str(), &gt, 0, 0) == 0 && recbuf_open(gt, &gr) == 0, "open goods");
    check(table_open(notes.c_str(), &nt, 0, 0) == 0 && recbuf_open(nt, &nr) == 0, "open notes");
    std::mt19937 random(7);
    order.resize(static_cast<size_t>(records) * 2);
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::shuffle(order.begin(), order.end(), random);

    auto raw_append = [&](int n) {
      raw.run_and_clear("append", {{code_of(n), true},
                                   {name_of(n), true},
                                   {std::to_string(n * 0.25), false},
                                   {std::to_string(n % 1000), false},
                                   {std::to_string(730000 + n % 3650), false}});
    };
    // The first half of the records goes in untimed, the rest in the appends.
    for (int i = 0; i < records; ++i) {
      engine_fill(gr, order[static_cast<size_t>(i)]);
      check(record_append(gt, gr) == 0, "engine append");
      raw_append(order[static_cast<size_t>(i)]);
    }
    next_number = records;
    const int appends = std::max(1, records / runs);
    {
      int engine_next = next_number, raw_next = next_number;
      measure(
          "append, one commit each", appends, kChunks,
          [&](int begin, int end, Sum*) {
            for (int i = begin; i < end; ++i) {
              engine_fill(gr, order[static_cast<size_t>(engine_next++)]);
              check(record_append(gt, gr) == 0, "engine append");
            }
          },
          [&](int begin, int end, Sum*) {
            for (int i = begin; i < end; ++i) raw_append(order[static_cast<size_t>(raw_next++)]);
          });
      next_number = engine_next;
    }
    RecordNumber total = 0;
    check(table_record_count(gt, &total) == 0, "count");
    const int n = static_cast<int>(total);
    measure(
        "full scan: first/next + get, per record", n, 1,
        [&](int, int, Sum* s) {
          short rc = record_first(gt);
          for (; rc == 0; rc = record_next(gt)) {
            check(record_get(gt, gr) == 0, "engine get");
            engine_add(gr, s);
          }
          check(rc == 101, "engine scan end");
        },
        [&](int, int, Sum* s) {
          PGresult* r = raw.run("scan", {});
          for (int row = 0; row < PQntuples(r); ++row) raw_add(r, row, s);
          PQclear(r);
        });
    // Keys and positions to look up, the same for both sides.
    std::vector<int> present(order.begin(), order.begin() + n);
    std::vector<int> keys, positions;
    const int lookups = std::min(2000, n);
    for (int i = 0; i < lookups; ++i) {
      keys.push_back(present[random() % present.size()]);
      positions.push_back(static_cast<int>(random() % static_cast<unsigned>(n)) + 1);
    }
    measure(
        "key search + get", lookups, kChunks,
        [&](int begin, int end, Sum* s) {
          for (int i = begin; i < end; ++i) {
            const int k = keys[static_cast<size_t>(i)];
            check(recbuf_empty(gr) == 0 && put_alpha(gr, 1, code_of(k).c_str()) == 0, "engine key");
            check(search_field(gt, gr, 1, 0) == 0 && record_get(gt, gr) == 0, "engine search");
            engine_add(gr, s);
          }
        },
        [&](int begin, int end, Sum* s) {
          for (int i = begin; i < end; ++i) {
            PGresult* r = raw.run("by_key", {{code_of(keys[static_cast<size_t>(i)]), true}});
            check(PQntuples(r) == 1, "raw search");
            raw_add(r, 0, s);
            PQclear(r);
          }
        });
    std::vector<std::string> seqs;
    {
      PGresult* r = raw.run("seqs", {});
      for (int row = 0; row < PQntuples(r); ++row) seqs.push_back(PQgetvalue(r, row, 0));
      PQclear(r);
    }
    measure(
        "goto + get (raw: by its sequence number)", lookups, kChunks,
        [&](int begin, int end, Sum* s) {
          for (int i = begin; i < end; ++i) {
            check(record_goto(gt, positions[static_cast<size_t>(i)]) == 0 && record_get(gt, gr) == 0, "engine goto");
            engine_add(gr, s);
          }
        },
        [&](int begin, int end, Sum* s) {
          for (int i = begin; i < end; ++i) {
            const int p = positions[static_cast<size_t>(i)];
            PGresult* r = raw.run("by_seq", {{seqs[static_cast<size_t>(p - 1)], false}});
            check(PQntuples(r) == 1, "raw fetch");
            raw_add(r, 0, s);
            PQclear(r);
          }
        });
    const int notes_each = std::max(1, std::min(1000, n / 4));
    std::vector<int> goods_of_note;
    for (int i = 0; i < notes_each; ++i) goods_of_note.push_back(present[random() % 50]);
    int engine_note = 0, raw_note = 0;
    {
      // The unit's connection is made here, untimed, so that it is pinned too.
      const char* names[2] = {goods.c_str(), notes.c_str()};
      check(engine_begin_unit(names, 2) == 0 && engine_abandon_unit() == 0, "engine unit");
    }
    measure(
        "stock note: unit, get under lock, update, append", notes_each, kChunks,
        [&](int begin, int end, Sum* s) {
          const char* names[2] = {goods.c_str(), notes.c_str()};
          for (int i = begin; i < end; ++i) {
            const int g = goods_of_note[static_cast<size_t>(i)];
            check(engine_begin_unit(names, 2) == 0, "engine begin unit");
            check(recbuf_empty(gr) == 0 && put_alpha(gr, 1, code_of(g).c_str()) == 0, "engine key");
            check(search_field(gt, gr, 1, 0) == 0 && record_get(gt, gr) == 0, "engine locked read");
            short count = 0;
            check(get_short(gr, 4, &count) == 0 && put_short(gr, 4, static_cast<short>(count + 1)) == 0,
                  "engine count");
            check(record_update(gt, gr) == 0, "engine update");
            std::string no = "N" + std::to_string(engine_note++);
            check(recbuf_empty(nr) == 0 && put_alpha(nr, 1, no.c_str()) == 0 &&
                      put_alpha(nr, 2, code_of(g).c_str()) == 0 && put_short(nr, 3, 1) == 0 &&
                      put_date(nr, 4, 740000) == 0,
                  "engine note");
            check(record_append(nt, nr) == 0, "engine note append");
            check(engine_commit_unit() == 0, "engine commit");
            s->value += count;
          }
        },
        [&](int begin, int end, Sum* s) {
          for (int i = begin; i < end; ++i) {
            const int g = goods_of_note[static_cast<size_t>(i)];
            raw.exec("BEGIN");
            PGresult* r = raw.run("lock", {{code_of(g), true}});
            check(PQntuples(r) == 1, "raw locked read");
            int count = std::atoi(PQgetvalue(r, 0, 0));
            PQclear(r);
            raw.run_and_clear("update", {{code_of(g), true}, {std::to_string(count + 1), false}});
            std::string no = "N" + std::to_string(raw_note++);
            raw.run_and_clear("note", {{no, true}, {code_of(g), true}, {"1", false}, {"740000", false}});
            raw.exec("COMMIT");
            s->value += count;
          }
        });
    recbuf_close(gr);
    recbuf_close(nr);
    table_close(gt);
    table_close(nt);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (usage_asked(argc, argv, "usage: storedoc-server-bench [--server URL] [--records N] [--runs R] [--no-pin]\n"))
    return 0;
  std::string server;
  if (const char* env = std::getenv("STOREDOC_TEST_SERVER")) server = env;
  Bench b;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--server" && i + 1 < argc)
      server = argv[++i];
    else if (a == "--records" && i + 1 < argc)
      b.records = std::atoi(argv[++i]);
    else if (a == "--runs" && i + 1 < argc)
      b.runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--no-pin")
      b.pinning.wanted = false;
    else {
      std::fprintf(stderr, "usage: storedoc-server-bench [--server URL] [--records N] [--runs R] [--no-pin]\n");
      return 2;
    }
  }
  if (server.empty()) {
    std::printf("storedoc-server-bench: no server (give --server URL or set STOREDOC_TEST_SERVER); nothing measured\n");
    return 0;
  }
  check(b.records >= 100, "at least 100 records");
  // A database of the benchmark's own.
  const std::string dbname = "storedoc_bench_" + std::to_string(::getpid());
  const std::string maintenance = server_url_with_database(server, "postgres");
  {
    Raw admin(maintenance);
    admin.exec(("CREATE DATABASE \"" + dbname + "\"").c_str());
  }
  b.url = server_url_with_database(server, dbname);
  char tmpl[] = "/tmp/storedoc-server-bench-XXXXXX";
  check(mkdtemp(tmpl) != nullptr, "mkdtemp");
  b.dir = tmpl;
  std::filesystem::create_directories(b.dir + "/DATA");
  engine_set_server(b.url.c_str(), b.dir.c_str());
  check(engine_init() == 0, "engine_init");
  std::printf(
      "storedoc-server-bench: keyed table of %d records (A10 key appended in random order, A20, N, S, D),\n"
      "%d runs each; microseconds per operation (medians), ratio of the medians\n\n",
      b.records + b.records / b.runs * b.runs, b.runs);
  {
    Raw raw(b.url);
    b.dbname = dbname;
    b.pin_conn = raw.conn;
    b.pinning.apply(raw.conn, dbname);
    std::printf("%-44s %10s %10s %6s\n", "measure", "engine", "libpq", "ratio");
    b.run_all(raw);
    b.pin_conn = nullptr;
    std::printf("\n");
    b.pinning.describe();
  }
  check(engine_exit() == 0, "engine_exit");
  engine_set_server("", "");
  std::filesystem::remove_all(b.dir);
  Raw admin(maintenance);
  admin.exec(("DROP DATABASE \"" + dbname + "\" WITH (FORCE)").c_str());
  return 0;
}
