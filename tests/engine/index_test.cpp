// The position index and the walk over a table larger than an index chunk and
// than the rows read ahead: positions across chunk boundaries, deletes and
// updates during walks, appends that fall among the rows read ahead, and
// another program's commits, each with the index not yet built and built.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "platform/engine/keyset.h"
#include "tests/engine/engine_fixture.h"

using Codes = std::vector<std::string>;

namespace {

KeyEntry entry(int key, int64_t rowid) {
  KeyEntry e;
  e.key.kind = KeyValue::kInteger;
  e.key.integer = key;
  e.rowid = rowid;
  return e;
}

// Every position, and the position of every entry, against a sorted array.
void expect_same(const Keyset& keys, const std::vector<int>& model, const char* what) {
  ASSERT_EQ(keys.size(), model.size()) << what;
  for (size_t i = 0; i < model.size(); ++i) {
    ASSERT_EQ(keys.at(i).key.integer, model[i]) << what << " at " << i;
    ASSERT_EQ(keys.find(entry(model[i], model[i])), static_cast<int64_t>(i)) << what << " find " << model[i];
    KeyValue k = entry(model[i], 0).key;
    ASSERT_EQ(keys.lower_bound_key(k), i) << what << " lower bound " << model[i];
  }
  EXPECT_EQ(keys.find(entry(-1, -1)), -1) << what;
}

std::string code_of(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "K%04d", n);
  return buf;
}

}  // namespace

TEST(KeysetTest, PositionsAcrossChunkBoundaries) {
  const size_t c = Keyset::kChunk;
  Keyset keys;
  std::vector<int> model;
  // Even keys in scrambled order: the chunks split while they fill.
  std::vector<int> order;
  for (int i = 0; i < static_cast<int>(5 * c); ++i) order.push_back(2 * i);
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  for (int k : order) {
    size_t rank = keys.insert(entry(k, k));
    model.insert(std::lower_bound(model.begin(), model.end(), k), k);
    ASSERT_EQ(keys.at(rank).key.integer, k);
  }
  expect_same(keys, model, "filled one by one");

  // Keys past the end, before the start, and between neighbours on each side of a boundary.
  for (int k : {static_cast<int>(10 * c) + 1, -3, 2 * static_cast<int>(c) - 1, 2 * static_cast<int>(c) + 1}) {
    keys.insert(entry(k, k));
    model.insert(std::lower_bound(model.begin(), model.end(), k), k);
  }
  expect_same(keys, model, "inserted at the ends and at a boundary");

  // Erasing at the first and last rank and on both sides of chunk boundaries,
  // then a whole chunk's worth at one place so that a chunk empties.
  for (size_t r : {size_t{0}, SIZE_MAX, c - 1, c, 2 * c - 1, 2 * c}) {
    size_t rank = r == SIZE_MAX ? model.size() - 1 : r;  // SIZE_MAX: the last
    keys.erase(rank);
    model.erase(model.begin() + static_cast<std::ptrdiff_t>(rank));
    expect_same(keys, model, "erased at a boundary");
  }
  for (size_t i = 0; i < 2 * c; ++i) {
    keys.erase(c);
    model.erase(model.begin() + static_cast<std::ptrdiff_t>(c));
  }
  expect_same(keys, model, "a chunk emptied");

  // Many entries merged at once, then everything erased from the front.
  std::vector<KeyEntry> more;
  for (int i = 0; i < static_cast<int>(3 * c); ++i) {
    if (std::binary_search(model.begin(), model.end(), 2 * i + 1)) continue;  // 511 and 513 are in
    more.push_back(entry(2 * i + 1, 2 * i + 1));
  }
  for (const KeyEntry& e : more) model.push_back(static_cast<int>(e.key.integer));
  std::sort(model.begin(), model.end());
  keys.insert_all(std::move(more));
  expect_same(keys, model, "merged");
  while (keys.size()) keys.erase(0);
  EXPECT_EQ(keys.lower_bound(entry(0, 0)), 0u);
}

// On both backends, with the position index built first or not.
class WalkTest : public EngineBase, public ::testing::WithParamInterface<std::tuple<Backend, bool>> {
 protected:
  static constexpr int kRecords = 700;  // more than two index chunks and the first rows read ahead

  void SetUp() override {
    start(std::get<0>(GetParam()));
    if (IsSkipped() || HasFatalFailure()) return;
    make("WALK");
  }
  // A table of kRecords keys K0000, K0002, ... with counts 0, 1, ..., open in t_.
  void make(const std::string& table) {
    make_table(table, true);
    open(table, &t_, &r_);
    ASSERT_EQ(engine_begin_bulk(t_), 0);
    for (int i = 0; i < kRecords; ++i) ASSERT_EQ(append_code(t_, r_, code_of(2 * i).c_str(), static_cast<short>(i)), 0);
    ASSERT_EQ(engine_end_bulk(t_), 0);
    ASSERT_EQ(table_close(t_), 0);
    open(table, &t_, &r_);
    index_if_asked(t_);
  }
  // With the parameter set the position index is built before the test works.
  static void index_if_asked(TableHandle t) {
    if (std::get<1>(GetParam())) {
      RecordNumber n = 0;
      ASSERT_EQ(record_number(t, &n), 0);
    }
  }
  static short count_of(RecordHandle r) {
    short n = -1;
    get_short(r, 3, &n);
    return n;
  }

  TableHandle t_ = 0;
  RecordHandle r_ = 0;
};

TEST_P(WalkTest, GotoAcrossChunkBoundariesAndNumbersAfterMoves) {
  const int c = static_cast<int>(Keyset::kChunk);
  for (int n : {1, c - 1, c, c + 1, 2 * c, 2 * c + 1, kRecords}) {
    ASSERT_EQ(record_goto(t_, n), 0) << n;
    EXPECT_EQ(current_code(t_, r_), code_of(2 * (n - 1))) << n;
  }
  struct Case {
    const char* what;
    short (*move)(TableHandle);
    RecordNumber number;
    const char* code;
  } cases[] = {
      {"first", record_first, 1, "K0000"},
      {"next", record_next, 2, "K0002"},
      {"prev", record_prev, 1, "K0000"},
      {"prev at the start", record_prev, 1, "K0000"},
  };
  for (const auto& k : cases) {
    k.move(t_);
    RecordNumber n = 0;
    ASSERT_EQ(record_number(t_, &n), 0) << k.what;
    EXPECT_EQ(n, k.number) << k.what;
    EXPECT_EQ(current_code(t_, r_), k.code) << k.what;
  }
}

// The walk of the reorganisation: every record visited once, whatever is
// deleted or updated on the way, with each record's fields as last written.
TEST_P(WalkTest, DeletesAndUpdatesDuringAWalk) {
  struct Case {
    const char* what;
    int every;    // delete every n-th record (0: none)
    bool update;  // update the others (their count + 1000)
  } cases[] = {{"delete every record", 1, false},
               {"delete every third, update the rest", 3, true},
               {"update every record", 0, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_EQ(table_close(t_), 0);
    make(std::string("WALK") + std::to_string(k.every));
    int visited = 0;
    short rc = record_first(t_);
    while (rc == 0) {
      ASSERT_EQ(record_get(t_, r_), 0);
      ASSERT_EQ(count_of(r_), visited);  // in order, none skipped, none twice
      if (k.every && visited % k.every == 0) {
        ASSERT_EQ(record_delete(t_), 0);
      } else if (k.update) {
        ASSERT_EQ(put_short(r_, 3, static_cast<short>(visited + 1000)), 0);
        ASSERT_EQ(record_update(t_, r_), 0);
        ASSERT_EQ(record_get(t_, r_), 0);
        ASSERT_EQ(count_of(r_), visited + 1000);
      }
      ++visited;
      rc = record_next(t_);
    }
    EXPECT_EQ(rc, kEngineEndOfTable);
    EXPECT_EQ(visited, kRecords);
    // Read back in a walk of its own: the records kept, with their new counts.
    int kept = 0, index = 0;
    for (short rc2 = record_first(t_); rc2 == 0; rc2 = record_next(t_), ++index) {
      while (k.every && index % k.every == 0) ++index;
      ASSERT_EQ(record_get(t_, r_), 0);
      EXPECT_EQ(current_code(t_, r_), code_of(2 * index));
      EXPECT_EQ(count_of(r_), k.update ? index + 1000 : index);
      ++kept;
    }
    RecordNumber n = -1;
    ASSERT_EQ(table_record_count(t_, &n), 0);
    EXPECT_EQ(n, kept);
    EXPECT_EQ(kept, k.every == 1 ? 0 : k.every ? kRecords - (kRecords + k.every - 1) / k.every : kRecords);
  }
}

// Records written by ourselves in the middle of a walk: a key that falls among
// the rows already read ahead, and a key update that moves a record behind the walk.
TEST_P(WalkTest, OwnWritesAmongTheRowsReadAhead) {
  ASSERT_EQ(record_first(t_), 0);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(record_get(t_, r_), 0);
    ASSERT_EQ(record_next(t_), 0);
  }
  ASSERT_EQ(record_get(t_, r_), 0);  // K0006, with the following records read ahead
  RecordHandle other;
  ASSERT_EQ(recbuf_open(t_, &other), 0);
  ASSERT_EQ(append_code(t_, other, "K0009", 9999), 0);  // between K0008 and K0010, now current
  ASSERT_EQ(record_prev(t_), 0);
  EXPECT_EQ(current_code(t_, r_), "K0008");
  Codes seen;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(record_next(t_), 0);
    seen.push_back(current_code(t_, r_));
  }
  EXPECT_EQ(seen, (Codes{"K0009", "K0010", "K0012"}));
  // The current record (K0012) takes a key far ahead: the walk goes on after its old place.
  ASSERT_EQ(record_get(t_, r_), 0);
  ASSERT_EQ(put_alpha(r_, 1, "K9999"), 0);
  ASSERT_EQ(record_update(t_, r_), 0);
  ASSERT_EQ(put_alpha(r_, 1, "K0010"), 0);
  ASSERT_EQ(search_field(t_, r_, 1, 0), 0);
  ASSERT_EQ(record_get(t_, r_), 0);
  ASSERT_EQ(record_next(t_), 0);
  EXPECT_EQ(current_code(t_, r_), "K0014");
  RecordNumber n = 0;
  ASSERT_EQ(table_record_count(t_, &n), 0);
  EXPECT_EQ(n, kRecords + 1);
  ASSERT_EQ(record_goto(t_, n), 0);
  EXPECT_EQ(current_code(t_, r_), "K9999");
}

// Another program commits while we walk: the index goes and is built again
// when a number is needed; the walk goes on from where it stood.
TEST_P(WalkTest, AnotherProgramsCommitsDuringAWalk) {
  TableHandle b;
  RecordHandle rb;
  open("WALK", &b, &rb);
  ASSERT_EQ(put_alpha(r_, 1, "K0598"), 0);  // record 300, found without a number
  ASSERT_EQ(search_field(t_, r_, 1, 0), 0);
  ASSERT_EQ(record_get(t_, r_), 0);
  ASSERT_EQ(record_next(t_), 0);
  ASSERT_EQ(record_get(t_, r_), 0);  // K0600, rows read ahead behind it
  struct Case {
    const char* what;
    const char* code;  // record the other program deletes, or appends when absent
    bool remove;
    const char* current;  // our current record afterwards
    RecordNumber number;
    bool before;  // the next record_next stays on it
  } cases[] = {
      {"a record behind us goes", "K0000", true, "K0600", 300, false},
      {"a record ahead of us comes", "K0603", false, "K0600", 300, false},
      {"our own record goes", "K0600", true, "K0602", 300, true},
      {"a record before us comes", "K0001", false, "K0602", 301, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    if (k.remove) {
      ASSERT_EQ(put_alpha(rb, 1, k.code), 0);
      ASSERT_EQ(search_field(b, rb, 1, 0), 0);
      ASSERT_EQ(record_delete(b), 0);
    } else {
      ASSERT_EQ(append_code(b, rb, k.code, -1), 0);
    }
    EXPECT_EQ(current_code(t_, r_), k.current);
    RecordNumber n = 0;
    ASSERT_EQ(record_number(t_, &n), 0);
    EXPECT_EQ(n, k.number);
    if (k.before) {
      ASSERT_EQ(record_next(t_), 0);
      EXPECT_EQ(current_code(t_, r_), k.current);
    }
  }
  Codes next;
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(record_next(t_), 0);
    next.push_back(current_code(t_, r_));
  }
  EXPECT_EQ(next, (Codes{"K0603", "K0604"}));
  ASSERT_EQ(table_close(b), 0);
}

INSTANTIATE_TEST_SUITE_P(Index, WalkTest,
                         ::testing::Combine(::testing::Values(Backend::kFile, Backend::kServer), ::testing::Bool()),
                         [](const auto& info) {
                           return backend_name(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) ? "Built" : "NotBuilt");
                         });

// A number key: blank first, then by value; walks and searches agree with it
// whether or not the records are numbered yet.
TEST_P(WalkTest, NumberKeyOrderAndSearches) {
  const char* names[] = {"Price", "Code"};
  const char* types[] = {"N", "A8"};
  ASSERT_EQ(table_create_keyed(name("PRICES").c_str(), 2, names, types, 1), 0);
  TableHandle t;
  RecordHandle r;
  open("PRICES", &t, &r);
  for (double v : {3.0, -2.5, 1e10, 0.0}) {
    ASSERT_EQ(recbuf_empty(r), 0);
    ASSERT_EQ(put_double(r, 1, v), 0);
    ASSERT_EQ(record_append(t, r), 0);
  }
  ASSERT_EQ(recbuf_empty(r), 0);
  ASSERT_EQ(record_append(t, r), 0);  // the blank key
  ASSERT_EQ(table_close(t), 0);
  open("PRICES", &t, &r);
  index_if_asked(t);
  std::vector<double> order;
  for (short rc = record_first(t); rc == 0; rc = record_next(t)) {
    double v = 0;
    ASSERT_EQ(record_get(t, r), 0);
    ASSERT_EQ(get_double(r, 1, &v), 0);
    order.push_back(v);
  }
  ASSERT_EQ(order.size(), 5u);
  EXPECT_TRUE(std::isnan(order[0]));
  EXPECT_EQ(std::vector<double>(order.begin() + 1, order.end()), (std::vector<double>{-2.5, 0.0, 3.0, 1e10}));
  // Positioned by walking and checked by value, so that nothing numbers the records.
  struct Case {
    double value;
    short mode;
    int start;  // record walked to, 1 the first
    short result;
    double current;
  } cases[] = {{0.0, 0, 5, 0, 0.0},   {2.0, 2, 1, kEngineNotFound, 3.0},   {-2.5, 1, 2, kEngineNotFound, -2.5},
               {1e10, 3, 2, 0, 1e10}, {1e11, 2, 1, kEngineNotFound, 1e10}, {-1.0, 2, 4, kEngineNotFound, 0.0}};
  for (const auto& k : cases) {
    ASSERT_EQ(record_first(t), 0);
    for (int i = 1; i < k.start; ++i) ASSERT_EQ(record_next(t), 0);
    ASSERT_EQ(recbuf_empty(r), 0);
    ASSERT_EQ(put_double(r, 1, k.value), 0);
    EXPECT_EQ(search_field(t, r, 1, k.mode), k.result) << k.value << " mode " << k.mode;
    double v = 0;
    ASSERT_EQ(record_get(t, r), 0);
    ASSERT_EQ(get_double(r, 1, &v), 0);
    EXPECT_EQ(v, k.current) << k.value << " mode " << k.mode;
  }
  ASSERT_EQ(recbuf_empty(r), 0);
  ASSERT_EQ(record_goto(t, 4), 0);
  EXPECT_EQ(search_field(t, r, 1, 0), 0);  // the blank key, from anywhere
  short blank = 0;
  ASSERT_EQ(record_get(t, r), 0);
  ASSERT_EQ(field_is_blank(r, 1, &blank), 0);
  EXPECT_EQ(blank, 1);
  ASSERT_EQ(table_close(t), 0);
}
