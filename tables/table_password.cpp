/*
 * Builds a table password by adding each character's position to it: "aaa" gives "abc", a null
 * seed "".
 */
#include "tables/table_password.h"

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
