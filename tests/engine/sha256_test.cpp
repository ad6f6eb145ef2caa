// The digest behind the stored password hashes, against the known answers of
// FIPS 180-2 (appendix B), whole and fed in uneven pieces.
#include "platform/engine/sha256.h"

#include "platform/engine/engine_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

std::string hex(const uint8_t digest[32]) {
  std::string out;
  char two[3];
  for (int i = 0; i < 32; ++i) {
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    out += two;
  }
  return out;
}

std::string digest_in_pieces(const std::string& message, size_t piece) {
  Sha256 sha;
  for (size_t at = 0; at < message.size(); at += piece)
    sha.update(message.data() + at, std::min(piece, message.size() - at));
  uint8_t digest[32];
  sha.finish(digest);
  return hex(digest);
}

TEST(Sha256Test, KnownAnswersOfTheStandard) {
  const struct {
    std::string message;
    const char* digest;
  } cases[] = {
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
  };
  for (const auto& c : cases) {
    const std::string start = c.message.substr(0, 12);
    EXPECT_EQ(c.digest, digest_in_pieces(c.message, c.message.size() + 1)) << start;
    for (size_t piece : {1, 7, 63, 64, 65}) {
      if (c.message.size() > 100000 && piece < 63) continue;  // a million single updates say nothing more
      EXPECT_EQ(c.digest, digest_in_pieces(c.message, piece)) << start << " in pieces of " << piece;
    }
  }
}

TEST(Sha256Test, ARestartedDigestIsAFreshOne) {
  Sha256 sha;
  sha.update("abc", 3);
  uint8_t digest[32];
  sha.finish(digest);
  sha.restart();
  sha.update("abc", 3);
  sha.finish(digest);
  EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", hex(digest));
  sha.restart();
  sha.update("xyz", 3);
  sha.restart();  // what was fed before counts for nothing
  sha.finish(digest);
  EXPECT_EQ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", hex(digest));
}

// The stored hash of a table's password: tables made by earlier versions must
// still open, so the rounds stay what they were (computed independently).
TEST(Sha256Test, APasswordHashIsTheRoundsOfTheStoredForm) {
  const std::string hash = password_hash("0123456789abcdef", "seed-Q7");
  EXPECT_EQ("a8d3953c7060b04a9132f3c540ee712d9f7eeda14a3f0fb882598b94881247ca",
            hex(reinterpret_cast<const uint8_t*>(hash.data())));
}

}  // namespace
