#include "platform/engine/engine_state.h"

namespace {
constexpr uint32_t kWalIndexVersion = 3007000;  // the wal-index format SQLite has used since 3.7.0
constexpr int kRegionSize = 32768;
}  // namespace

void WalWatch::attach(sqlite3* db) {
  map_ = nullptr;
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
    return;
  const sqlite3_io_methods* m = file->pMethods;
  if (m->iVersion < 2 || !m->xShmMap) return;
  void volatile* region = nullptr;
  if (m->xShmMap(file, 0, kRegionSize, 0, &region) != SQLITE_OK || !region) return;
  map_ = const_cast<void*>(region);
  uint32_t header[12];
  if (!read(header) || header[0] != kWalIndexVersion) map_ = nullptr;
}

bool WalWatch::read(uint32_t out[12]) const {
  if (!map_) return false;
  const uint32_t* words = static_cast<const uint32_t*>(map_);
  for (int i = 0; i < 12; ++i) out[i] = __atomic_load_n(words + i, __ATOMIC_ACQUIRE);
  return true;
}

bool WalWatch::unchanged(const uint32_t seen[12]) const {
  if (!map_) return false;
  // Every write of the header counts its change counter (word 2) up and
  // checksums the header anew (words 10 and 11).
  const uint32_t* words = static_cast<const uint32_t*>(map_);
  return __atomic_load_n(words + 2, __ATOMIC_ACQUIRE) == seen[2] &&
         __atomic_load_n(words + 10, __ATOMIC_ACQUIRE) == seen[10] &&
         __atomic_load_n(words + 11, __ATOMIC_ACQUIRE) == seen[11];
}
