// Key lists for scripted dialogues: GB2312 text as keys, lists joined with +,
// a key repeated.
#pragma once
#include <cstdint>
#include <vector>

// A double-byte character is one key: first byte + second byte x 256.
std::vector<uint16_t> gb_keys(const char* gb);
std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b);
std::vector<uint16_t> repeat(uint16_t key, int n);
