// A NUL-terminated text in a fixed buffer: copies and appends are cut at the
// buffer's size, never written past it.
#pragma once
#include <cstddef>
#include <cstring>

template <size_t N>
class FixedText {
 public:
  FixedText() { data_[0] = '\0'; }
  explicit FixedText(const char* text) { assign(text); }

  void assign(const char* text) {
    data_[0] = '\0';
    length_ = 0;
    append(text);
  }
  void append(const char* text) {
    if (!text) return;
    size_t n = std::strlen(text);
    if (n > N - 1 - length_) n = N - 1 - length_;
    std::memcpy(data_ + length_, text, n);
    length_ += n;
    data_[length_] = '\0';
  }
  const char* c_str() const { return data_; }
  size_t length() const { return length_; }
  static constexpr size_t capacity() { return N; }

 private:
  char data_[N];
  size_t length_ = 0;
};

// Bounded copy into a fixed array: at most size - 1 bytes and a NUL.
inline void copy_text(char* dest, size_t size, const char* source) {
  if (size == 0) return;
  size_t n = source ? std::strlen(source) : 0;
  if (n > size - 1) n = size - 1;
  if (n) std::memcpy(dest, source, n);
  dest[n] = '\0';
}
