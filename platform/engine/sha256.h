// SHA-256 of a byte string (FIPS 180-4), used to keep table passwords only as
// salted hashes and to check the journal of a unit of work. The digest comes
// from OpenSSL's libcrypto, which libpq brings along anyway.
#pragma once
#include <cstddef>
#include <cstdint>

struct evp_md_ctx_st;

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void update(const void* data, size_t size);
  // Writes the 32-byte digest; the object is spent until restart.
  void finish(uint8_t digest[32]);
  // Begins a new digest in the same object.
  void restart();

 private:
  evp_md_ctx_st* context_;
};
