#include "platform/engine/sha256.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <cstring>

// A digest that cannot be taken would leave a password unchecked or a journal
// unverified; there is no sound way on, so the program stops.
Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
  if (!context_ || EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) != 1) std::abort();
}

Sha256::~Sha256() { EVP_MD_CTX_free(context_); }

void Sha256::update(const void* data, size_t size) {
  if (size && EVP_DigestUpdate(context_, data, size) != 1) std::abort();
}

void Sha256::finish(uint8_t digest[32]) {
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context_, digest, &length) != 1 || length != 32) std::abort();
}
