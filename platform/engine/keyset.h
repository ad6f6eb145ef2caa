// The keyset of an open table: the sort key and rowid of every record, in table
// order, kept in chunks so that finding the record at a position, inserting and
// deleting cost a few microseconds at any position of a large table.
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
  void clear();

 private:
  static constexpr size_t kChunk = 256;
  size_t chunk_of(size_t rank, size_t* offset) const;
  std::vector<std::vector<KeyEntry>> chunks_;
  size_t size_ = 0;
};
