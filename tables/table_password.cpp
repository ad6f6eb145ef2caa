#include "tables/table_password.h"

#include <cstring>
#include <initializer_list>

#include "platform/dos/settings.h"
#include "platform/engine/engine.h"

void make_table_password(const char* seed, char* out, unsigned out_size) {
  if (!out || out_size == 0) return;
  unsigned i = 0;
  if (seed) {
    for (; seed[i] != '\0' && i + 1 < out_size; ++i) {
      out[i] = static_cast<char>(static_cast<unsigned char>(seed[i]) + i);
    }
  }
  out[i] = '\0';
}

bool register_table_passwords() {
  bool both = true;
  for (const char* key : {"password_seed_1", "password_seed_2"}) {
    char seed[64] = {};
    char password[64] = {};
    if (settings_get(key, seed, sizeof seed)) {
      make_table_password(seed, password, sizeof password);
      (void)password_add(password);
    } else {
      both = false;
    }
    std::memset(seed, 0, sizeof seed);
    std::memset(password, 0, sizeof password);
  }
  return both;
}
