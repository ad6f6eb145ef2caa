#include "platform/engine/keyset.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

int compare_entries(const KeyEntry& a, const KeyEntry& b) {
  int c = compare_keys(a.key, b.key);
  if (c != 0) return c;
  return a.rowid < b.rowid ? -1 : a.rowid > b.rowid ? 1 : 0;
}

bool entry_less(const KeyEntry& a, const KeyEntry& b) { return compare_entries(a, b) < 0; }

}  // namespace

int compare_keys(const KeyValue& a, const KeyValue& b) {
  auto klass = [](const KeyValue& v) { return v.kind == KeyValue::kBlank ? 0 : v.kind == KeyValue::kBytes ? 2 : 1; };
  int ka = klass(a), kb = klass(b);
  if (ka != kb) return ka < kb ? -1 : 1;
  if (ka == 0) return 0;
  if (ka == 2) {
    size_t n = std::min(a.bytes.size(), b.bytes.size());
    int c = n ? std::memcmp(a.bytes.data(), b.bytes.data(), n) : 0;
    if (c != 0) return c < 0 ? -1 : 1;
    return a.bytes.size() < b.bytes.size() ? -1 : a.bytes.size() > b.bytes.size() ? 1 : 0;
  }
  if (a.kind == KeyValue::kInteger && b.kind == KeyValue::kInteger)
    return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
  double x = a.kind == KeyValue::kInteger ? static_cast<double>(a.integer) : a.real;
  double y = b.kind == KeyValue::kInteger ? static_cast<double>(b.integer) : b.real;
  return x < y ? -1 : x > y ? 1 : 0;
}

size_t Keyset::chunk_of(size_t rank, size_t* offset) const {
  size_t c = 0;
  while (rank >= chunks_[c].size()) {
    rank -= chunks_[c].size();
    ++c;
  }
  *offset = rank;
  return c;
}

const KeyEntry& Keyset::at(size_t rank) const {
  size_t off = 0;
  size_t c = chunk_of(rank, &off);
  return chunks_[c][off];
}

size_t Keyset::lower_bound(const KeyEntry& e) const {
  // The first chunk whose last entry is not less than e holds the bound.
  auto it = std::lower_bound(chunks_.begin(), chunks_.end(), e,
                             [](const std::vector<KeyEntry>& chunk, const KeyEntry& v) { return entry_less(chunk.back(), v); });
  size_t rank = 0;
  for (auto c = chunks_.begin(); c != it; ++c) rank += c->size();
  if (it == chunks_.end()) return rank;
  return rank + static_cast<size_t>(std::lower_bound(it->begin(), it->end(), e, entry_less) - it->begin());
}

size_t Keyset::lower_bound_key(const KeyValue& key) const {
  KeyEntry probe{key, INT64_MIN};
  return lower_bound(probe);
}

int64_t Keyset::find(const KeyEntry& e) const {
  size_t r = lower_bound(e);
  if (r < size_ && compare_entries(at(r), e) == 0) return static_cast<int64_t>(r);
  return -1;
}

size_t Keyset::insert(KeyEntry e) {
  size_t rank = lower_bound(e);
  if (chunks_.empty()) chunks_.emplace_back();
  size_t off = 0, c = 0;
  if (rank == size_) {
    c = chunks_.size() - 1;
    off = chunks_[c].size();
  } else {
    c = chunk_of(rank, &off);
  }
  auto& chunk = chunks_[c];
  chunk.insert(chunk.begin() + static_cast<std::ptrdiff_t>(off), std::move(e));
  ++size_;
  if (chunk.size() >= 2 * kChunk) {
    std::vector<KeyEntry> tail(std::make_move_iterator(chunk.begin() + kChunk), std::make_move_iterator(chunk.end()));
    chunk.resize(kChunk);
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(c) + 1, std::move(tail));
  }
  return rank;
}

void Keyset::insert_all(std::vector<KeyEntry>&& more) {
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
  if (chunks_[c].empty()) chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(c));
  --size_;
}

void Keyset::assign(std::vector<KeyEntry>&& sorted) {
  clear();
  size_ = sorted.size();
  for (size_t i = 0; i < sorted.size(); i += kChunk) {
    size_t end = std::min(sorted.size(), i + kChunk);
    chunks_.emplace_back(std::make_move_iterator(sorted.begin() + static_cast<std::ptrdiff_t>(i)),
                         std::make_move_iterator(sorted.begin() + static_cast<std::ptrdiff_t>(end)));
  }
}

void Keyset::clear() {
  chunks_.clear();
  size_ = 0;
}
