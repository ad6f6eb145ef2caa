/*
 * Keeps a sorted sequence of key and rowid pairs that can be asked both for the entry at a rank
 * and for the rank of an entry. A look-up by entry searches the chunks' last entries, then inside
 * one chunk; a look-up by rank descends the tree of chunk sizes. The first way needs chunks that
 * are not empty, so erase drops a chunk along with its last entry. A change inside one chunk
 * adjusts the tree in place, while a change in the number of chunks renumbers the later ones and
 * needs rebuild_tree.
 */
#include "platform/engine/keyset.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

bool entry_less(const KeyEntry& a, const KeyEntry& b) { return compare_entries(a, b) < 0; }

}  // namespace

int compare_keys(const KeyValue& a, const KeyValue& b) {
  // Integers and reals share class 1, so they compare with each other by value: integer 2 sorts
  // before real 2.5.
  auto klass = [](const KeyValue& v) { return v.kind == KeyValue::kBlank ? 0 : v.kind == KeyValue::kBytes ? 2 : 1; };
  int ka = klass(a), kb = klass(b);
  if (ka != kb) return ka < kb ? -1 : 1;
  if (ka == 0) return 0;
  if (ka == 2) {
    size_t n = std::min(a.bytes.size(), b.bytes.size());
    int c = n ? std::memcmp(a.bytes.data(), b.bytes.data(), n) : 0;
    if (c != 0) return c < 0 ? -1 : 1;
    // With equal common bytes the shorter key comes first, so "ab" sorts before "abc".
    return a.bytes.size() < b.bytes.size() ? -1 : a.bytes.size() > b.bytes.size() ? 1 : 0;
  }
  // Two integers are not compared as doubles, which would make neighbours above 2^53 equal, such
  // as 9007199254740992 and 9007199254740993.
  if (a.kind == KeyValue::kInteger && b.kind == KeyValue::kInteger)
    return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
  double x = a.kind == KeyValue::kInteger ? static_cast<double>(a.integer) : a.real;
  double y = b.kind == KeyValue::kInteger ? static_cast<double>(b.integer) : b.real;
  return x < y ? -1 : x > y ? 1 : 0;
}

int compare_entries(const KeyEntry& a, const KeyEntry& b) {
  int c = compare_keys(a.key, b.key);
  if (c != 0) return c;
  return a.rowid < b.rowid ? -1 : a.rowid > b.rowid ? 1 : 0;
}

void Keyset::rebuild_tree() {
  size_t n = chunks_.size();
  tree_.assign(n + 1, 0);
  for (size_t i = 1; i <= n; ++i) {
    tree_[i] += chunks_[i - 1].size();
    // i & (~i + 1) is the lowest set bit of i, so node 6 passes its sum on to node 8. Parents have
    // higher numbers, so a node's sum is complete when its turn comes.
    size_t parent = i + (i & (~i + 1));
    if (parent <= n) tree_[parent] += tree_[i];
  }
  top_bit_ = 0;
  if (n) {
    top_bit_ = 1;
    while (top_bit_ * 2 <= n) top_bit_ *= 2;
  }
}

void Keyset::add_size(size_t c, int64_t delta) {
  // Climbs through the nodes that cover chunk c: with 8 chunks, c = 4 changes nodes 5, 6 and 8.
  for (size_t i = c + 1; i < tree_.size(); i += i & (~i + 1))
    tree_[i] = static_cast<size_t>(static_cast<int64_t>(tree_[i]) + delta);
}

size_t Keyset::before_chunk(size_t c) const {
  size_t sum = 0;
  for (size_t i = c; i > 0; i -= i & (~i + 1)) sum += tree_[i];
  return sum;
}

size_t Keyset::chunk_of(size_t rank, size_t* offset) const {
  // Descends the Fenwick tree: the largest prefix of whole chunks not past rank.
  size_t c = 0, left = rank;
  // With chunks of 256, 256 and 100 entries and rank 520, step 2 takes tree_[2] = 512 and leaves
  // 8; step 1 finds 100 > 8 and stays, which gives chunk 2, offset 8. A rank equal to size_ would
  // give a chunk past the end, so at and erase need a rank below size().
  for (size_t step = top_bit_; step; step >>= 1) {
    size_t next = c + step;
    if (next < tree_.size() && tree_[next] <= left) {
      c = next;
      left -= tree_[next];
    }
  }
  *offset = left;
  return c;  // chunks 0..c-1 hold the entries before rank
}

size_t Keyset::chunk_for(const KeyEntry& e) const {
  size_t lo = 0, hi = chunks_.size();
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (entry_less(chunks_[mid].back(), e))
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

const KeyEntry& Keyset::at(size_t rank) const {
  size_t off = 0;
  size_t c = chunk_of(rank, &off);
  return chunks_[c][off];
}

size_t Keyset::lower_bound(const KeyEntry& e) const {
  size_t c = chunk_for(e);
  if (c == chunks_.size()) return size_;
  const auto& chunk = chunks_[c];
  return before_chunk(c) +
         static_cast<size_t>(std::lower_bound(chunk.begin(), chunk.end(), e, entry_less) - chunk.begin());
}

size_t Keyset::lower_bound_key(const KeyValue& key) const {
  // The lowest rowid puts the probe at or before the entries that have this key.
  KeyEntry probe{key, INT64_MIN};
  return lower_bound(probe);
}

int64_t Keyset::find(const KeyEntry& e) const {
  size_t c = chunk_for(e);
  if (c == chunks_.size()) return -1;
  const auto& chunk = chunks_[c];
  auto it = std::lower_bound(chunk.begin(), chunk.end(), e, entry_less);
  if (it == chunk.end() || compare_entries(*it, e) != 0) return -1;
  return static_cast<int64_t>(before_chunk(c) + static_cast<size_t>(it - chunk.begin()));
}

size_t Keyset::insert(KeyEntry e) {
  if (chunks_.empty()) {
    chunks_.emplace_back();
    chunks_.back().push_back(std::move(e));
    size_ = 1;
    rebuild_tree();
    return 0;
  }
  size_t c = chunk_for(e);
  if (c == chunks_.size()) --c;  // past every entry: the end of the last chunk
  auto& chunk = chunks_[c];
  auto it = std::lower_bound(chunk.begin(), chunk.end(), e, entry_less);
  size_t off = static_cast<size_t>(it - chunk.begin());
  size_t rank = before_chunk(c) + off;
  chunk.insert(it, std::move(e));
  ++size_;
  // A chunk that reaches 512 entries becomes two of 256. The new vector in chunks_ may move the
  // others, so the reference chunk must not be used after that insert.
  if (chunk.size() >= 2 * kChunk) {
    std::vector<KeyEntry> tail;
    tail.assign(std::make_move_iterator(chunk.begin() + kChunk), std::make_move_iterator(chunk.end()));
    chunk.resize(kChunk);
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(c) + 1, std::move(tail));
    rebuild_tree();
  } else {
    add_size(c, 1);
  }
  return rank;
}

void Keyset::insert_all(std::vector<KeyEntry>&& more) {
  // With 100000 entries in place, 390 new ones go in singly (390 * 256 = 99840) and 391 are
  // merged.
  if (more.size() * kChunk < size_) {
    for (KeyEntry& e : more) insert(std::move(e));
    return;
  }
  std::sort(more.begin(), more.end(), entry_less);
  std::vector<KeyEntry> mine;
  mine.reserve(size_);
  for (auto& chunk : chunks_)
    for (KeyEntry& e : chunk) mine.push_back(std::move(e));
  std::vector<KeyEntry> all;
  all.reserve(mine.size() + more.size());
  std::merge(std::make_move_iterator(mine.begin()), std::make_move_iterator(mine.end()),
             std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()), std::back_inserter(all),
             entry_less);
  assign(std::move(all));
}

void Keyset::erase(size_t rank) {
  size_t off = 0;
  size_t c = chunk_of(rank, &off);
  chunks_[c].erase(chunks_[c].begin() + static_cast<std::ptrdiff_t>(off));
  --size_;
  if (chunks_[c].empty()) {
    chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(c));
    rebuild_tree();
  } else {
    add_size(c, -1);
  }
}

void Keyset::assign(std::vector<KeyEntry>&& sorted) {
  chunks_.clear();
  size_ = sorted.size();
  chunks_.reserve(sorted.size() / kChunk + 1);
  // 600 entries make chunks of 256, 256 and 88; an empty vector makes none.
  for (size_t i = 0; i < sorted.size(); i += kChunk) {
    size_t end = std::min(sorted.size(), i + kChunk);
    chunks_.emplace_back();
    chunks_.back().assign(std::make_move_iterator(sorted.begin() + static_cast<std::ptrdiff_t>(i)),
                          std::make_move_iterator(sorted.begin() + static_cast<std::ptrdiff_t>(end)));
  }
  rebuild_tree();
}

void Keyset::clear() {
  chunks_.clear();
  tree_.clear();
  top_bit_ = 0;
  size_ = 0;
}
