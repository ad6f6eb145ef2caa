// The schema of a running program's working folder on the server. The
// program's main connection holds the session lock (kDeskLockClass, token)
// while the program lives; a schema DESK_<token> whose lock is free belongs to
// a program that is gone, and the next program to log in drops it.
#include <cstdio>
#include <cstdlib>

#include "platform/engine/engine_codes.h"
#include "platform/engine/server/pg_engine.h"

namespace {

constexpr const char* kDeskLockClass = "1397048139";  // the first key of every desk's lock

struct Desk {
  uint32_t token = 0;
  bool cleaned = false;  // the schemas of programs that are gone were dropped
};

Desk& desk() {
  static Desk d;
  return d;
}

std::string token_text(uint32_t token) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", token);
  return text;
}

// The lock's second key: the token's bits as a signed 32-bit number.
std::string lock_key(uint32_t token) { return std::to_string(static_cast<int32_t>(token)); }

bool try_lock(PgLink& link, uint32_t token) {
  PgResult r;
  if (link.exec("SELECT pg_try_advisory_lock(" + std::string(kDeskLockClass) + ", $1::int4)",
                {PgParam::text(lock_key(token))}, &r, kEngineFileBusy) != kEngineOk)
    return false;
  return r.rows() == 1 && r.text(0, 0) == "t";
}

void unlock(PgLink& link, uint32_t token) {
  link.exec("SELECT pg_advisory_unlock(" + std::string(kDeskLockClass) + ", $1::int4)",
            {PgParam::text(lock_key(token))}, nullptr, kEngineFileBusy);
}

void drop_schema(PgLink& link, uint32_t token) {
  link.exec("DROP SCHEMA IF EXISTS " + quote_identifier(desk_schema_of(token_text(token))) + " CASCADE",
            kEngineFileBusy);
}

// Drops the desk schemas whose programs are gone.
void clean_desks(PgLink& link, uint32_t own) {
  PgResult r;
  if (link.exec("SELECT nspname FROM pg_namespace WHERE starts_with(nspname, $1)", {PgParam::text(kDeskSchemaPrefix)},
                &r, kEngineFileBusy) != kEngineOk)
    return;
  const size_t prefix = std::string(kDeskSchemaPrefix).size();
  for (int row = 0; row < r.rows(); ++row) {
    const std::string name = r.text(row, 0);
    if (name.size() != prefix + 8) continue;
    char* end = nullptr;
    const unsigned long token = std::strtoul(name.c_str() + prefix, &end, 16);
    if (*end || token == 0 || token == own || token_text(static_cast<uint32_t>(token)) != name.substr(prefix)) continue;
    if (!try_lock(link, static_cast<uint32_t>(token))) continue;  // its program lives
    drop_schema(link, static_cast<uint32_t>(token));
    unlock(link, static_cast<uint32_t>(token));
  }
}

}  // namespace

void engine_set_desk(uint32_t token) { desk() = Desk{token, false}; }

void pg_hold_desk(PgLink& main) {
  Desk& d = desk();
  if (d.token == 0) return;
  (void)try_lock(main, d.token);
  if (d.cleaned) return;
  d.cleaned = true;
  clean_desks(main, d.token);
}

void pg_drop_desk(PgLink& main) {
  Desk& d = desk();
  if (d.token == 0 || !main.is_open()) return;
  drop_schema(main, d.token);
  unlock(main, d.token);
}
