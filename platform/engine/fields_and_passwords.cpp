// Field types and table passwords, the same for both backends: a type as
// table_create takes it, and the salted, iterated SHA-256 a protected table keeps.
#include <cstring>
#include <string>

#include "platform/engine/engine_codes.h"
#include "platform/engine/engine_state.h"
#include "platform/engine/sha256.h"

namespace {

// The type text is stored before it is checked, so a refused type still changes f->type while kind
// and width keep their old values.
bool parse_type(const std::string& type, FieldDef* f) {
  f->type = type;
  if (type == "N" || type == "$" || type == "S" || type == "D") {
    f->kind = type[0];
    f->width = 0;
    return true;
  }
  // At most three digits can follow the A, so width cannot overflow; the ban on a leading zero
  // gives each width one spelling: A5 passes, A05 does not.
  if (type.size() < 2 || type.size() > 4 || type[0] != 'A' || type[1] == '0') return false;
  int width = 0;
  for (size_t i = 1; i < type.size(); ++i) {
    if (type[i] < '0' || type[i] > '9') return false;
    width = width * 10 + (type[i] - '0');
  }
  if (width < 1 || width > 255) return false;
  f->kind = 'A';
  f->width = width;
  return true;
}

}  // namespace

bool field_type_valid(const char* type, FieldDef* f) { return type && parse_type(type, f); }
std::string password_hash(const std::string& salt, const std::string& password) {
  uint8_t digest[32];
  Sha256 sha;
  sha.update(salt.data(), salt.size());
  sha.update(password.data(), password.size());
  sha.finish(digest);
  // Counts from 1 because the digest above is the first round, which makes kHashRounds in all.
  // Changing the count or the order of the updates would make stored hashes stop matching.
  for (int i = 1; i < kHashRounds; ++i) {
    sha.restart();
    sha.update(digest, sizeof digest);
    sha.update(salt.data(), salt.size());
    sha.update(password.data(), password.size());
    sha.finish(digest);
  }
  // The digest is raw bytes and may hold zeros, hence the explicit length.
  return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

short check_password(const Schema& schema) {
  if (schema.hash.empty()) return kEngineOk;
  // By reference, so that a computed hash stays in the password's cache and the rounds run once
  // per salt.
  for (auto& p : engine_state().passwords) {
    const std::string* hash = nullptr;
    for (auto& c : p.cache)
      if (c.first == schema.salt) hash = &c.second;
    if (!hash) {
      p.cache.emplace_back(schema.salt, password_hash(schema.salt, p.text));
      // Taken after the append, which may move the cache's entries.
      hash = &p.cache.back().second;
    }
    // Constant-time comparison of the two digests.
    if (hash->size() == schema.hash.size()) {
      unsigned diff = 0;
      for (size_t i = 0; i < hash->size(); ++i) diff |= static_cast<unsigned char>((*hash)[i] ^ schema.hash[i]);
      if (diff == 0) return kEngineOk;
    }
  }
  return kEngineNoAccess;
}

short password_add(const char* password) {
  auto& s = engine_state();
  if (!s.initialised) return kEngineNotInitialised;
  if (!password || !*password || std::strlen(password) > kEnginePasswordMax) return kEngineInvalidArgument;
  // Looked up before the limit, so a password already registered succeeds even when the list is
  // full.
  for (auto& p : s.passwords)
    if (p.text == password) return kEngineOk;
  if (s.passwords.size() >= 64) return kEngineOutOfRange;
  s.passwords.push_back(Password{password, {}});
  return kEngineOk;
}

std::string quote_identifier(const std::string& name) {
  std::string q = "\"";
  for (char c : name) {
    // A quote inside the name is doubled: a"b becomes "a""b".
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}
