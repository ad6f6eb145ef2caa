// The position index of an open table: the sort key and rowid of every record,
// in table order. Entries live in chunks of a few hundred; a Fenwick tree over
// the chunk sizes finds the chunk of a position, and the number of entries
// before a chunk, in O(log chunks); the chunk of a key is found by binary
// search over the chunks' last entries. So the record at a position, the
// position of a key, an insert and a delete cost O(log n) plus a move of at
// most one chunk, the same at the first and at the last position.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A key as SQLite orders it: blank < numbers < bytes. Unkeyed tables leave
// every key blank, so their order is the rowid order.
struct KeyValue {
  enum Kind : uint8_t { kBlank, kInteger, kReal, kBytes };
  Kind kind = kBlank;
  int64_t integer = 0;
  double real = 0;
  std::string bytes;
};

int compare_keys(const KeyValue& a, const KeyValue& b);

struct KeyEntry {
  KeyValue key;
  int64_t rowid = 0;
};

int compare_entries(const KeyEntry& a, const KeyEntry& b);

class Keyset {
 public:
  size_t size() const { return size_; }
  const KeyEntry& at(size_t rank) const;
  // Rank of the first entry not less than e (size() when there is none).
  size_t lower_bound(const KeyEntry& e) const;
  // Rank of the first entry whose key is not less than key.
  size_t lower_bound_key(const KeyValue& key) const;
  // Rank of exactly e, or -1.
  int64_t find(const KeyEntry& e) const;
  size_t insert(KeyEntry e);
  // Inserts entries in any order: one by one when they are few against the
  // keyset, else sorted once and merged in a single pass.
  void insert_all(std::vector<KeyEntry>&& more);
  void erase(size_t rank);
  // Replaces the content by entries already in order.
  void assign(std::vector<KeyEntry>&& sorted);
  // Replaces the content by the entries next() gives, in order, until it
  // gives false: the chunks fill as the entries come, with no copy between.
  template <class Next>
  void build(Next next) {
    clear();
    KeyEntry e;
    while (next(&e)) {
      if (chunks_.empty() || chunks_.back().size() == kChunk) {
        chunks_.emplace_back();
        chunks_.back().reserve(kChunk);
      }
      chunks_.back().push_back(std::move(e));
      ++size_;
    }
    rebuild_tree();
  }
  void clear();

  static constexpr size_t kChunk = 256;  // entries per chunk after a split or an assign

 private:
  // Chunk holding rank, and the rank's offset in it.
  size_t chunk_of(size_t rank, size_t* offset) const;
  // Number of entries in the chunks before chunk c.
  size_t before_chunk(size_t c) const;
  // The first chunk whose last entry is not less than e (chunks_.size() when none).
  size_t chunk_for(const KeyEntry& e) const;
  void add_size(size_t c, int64_t delta);
  void rebuild_tree();

  std::vector<std::vector<KeyEntry>> chunks_;
  std::vector<size_t> tree_;  // Fenwick tree over chunk sizes, 1-based
  size_t top_bit_ = 0;        // the highest power of two not above chunks_.size()
  size_t size_ = 0;
};
