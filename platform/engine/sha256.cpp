#include "platform/engine/sha256.h"

Sha256::Sha256() { sha256_init(&ctx_); }

void Sha256::update(const void* data, size_t size) {
  sha256_update(&ctx_, size, static_cast<const uint8_t*>(data));
}

void Sha256::finish(uint8_t digest[32]) { sha256_digest(&ctx_, SHA256_DIGEST_SIZE, digest); }
