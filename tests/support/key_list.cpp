/*
 * Builds key lists for scripts by packing text bytes into 16-bit key codes.
 */
#include "tests/support/key_list.h"

#include <cstddef>

std::vector<uint16_t> gb_keys(const char* gb) {
  std::vector<uint16_t> k;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(gb); *p; ++p) {
    // Bytes C4 E3 become the single key 0xE3C4. A lead byte at the very end of the text stays a
    // key of its own.
    if (*p >= 0x80 && p[1]) {
      k.push_back(static_cast<uint16_t>(p[0] | (p[1] << 8)));
      ++p;
    } else {
      k.push_back(*p);
    }
  }
  return k;
}

std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<uint16_t> repeat(uint16_t key, int n) { return std::vector<uint16_t>(static_cast<size_t>(n), key); }
