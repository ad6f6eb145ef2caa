#include "platform/engine/sha256.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <cstring>

namespace {

// The digest's implementation, looked up once: letting every init look it up
// again (EVP_sha256 does) costs more than hashing a short text.
const EVP_MD* sha256_digest() {
  static const EVP_MD* const md = [] {
    const EVP_MD* fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return fetched ? fetched : EVP_sha256();
  }();
  return md;
}

}  // namespace

// A digest that cannot be taken would leave a password unchecked or a journal
// unverified; there is no sound way on, so the program stops.
Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
  if (!context_) std::abort();
  restart();
}

Sha256::~Sha256() { EVP_MD_CTX_free(context_); }

void Sha256::restart() {
  if (EVP_DigestInit_ex2(context_, sha256_digest(), nullptr) != 1) std::abort();
}

void Sha256::update(const void* data, size_t size) {
  if (size && EVP_DigestUpdate(context_, data, size) != 1) std::abort();
}

void Sha256::finish(uint8_t digest[32]) {
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context_, digest, &length) != 1 || length != 32) std::abort();
}
