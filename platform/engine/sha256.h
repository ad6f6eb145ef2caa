// SHA-256 of a byte string (FIPS 180-4), used to keep table passwords only as
// salted hashes. The compression is nettle's, which uses the processor's SHA
// instructions where there are any: a password's 4096 rounds are paid at
// every first open of a table in a run.
#pragma once
#include <nettle/sha2.h>

#include <cstddef>
#include <cstdint>

class Sha256 {
 public:
  Sha256();
  void update(const void* data, size_t size);
  // Writes the 32-byte digest; the object is spent afterwards.
  void finish(uint8_t digest[32]);

 private:
  sha256_ctx ctx_;
};
