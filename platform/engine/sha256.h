// SHA-256 of a byte string (FIPS 180-4), used to keep table passwords only as
// salted hashes.
#pragma once
#include <cstddef>
#include <cstdint>

class Sha256 {
 public:
  Sha256();
  void update(const void* data, size_t size);
  // Writes the 32-byte digest; the object is spent afterwards.
  void finish(uint8_t digest[32]);

 private:
  void block(const uint8_t* p);
  uint32_t h_[8];
  uint8_t buf_[64];
  size_t used_ = 0;
  uint64_t total_ = 0;
};
