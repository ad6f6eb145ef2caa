/*
 * Finds the header of the WAL index through SQLite's own file methods and watches it for movement.
 * attach comes first; without a header, read and unchanged both return false. A caller keeps the
 * words that read copied and later hands them to unchanged, which compares just three of them. The
 * loads are atomic because other connections may rewrite the words meanwhile.
 */
#include "platform/engine/file/wal_watch.h"

#include "platform/engine/file/file_table.h"

namespace {
constexpr uint32_t kWalIndexVersion = 3007000;  // the wal-index format SQLite has used since 3.7.0
constexpr int kRegionSize = 32768;
}  // namespace

const uint32_t* wal_index_header(sqlite3* db) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
    return nullptr;
  const sqlite3_io_methods* m = file->pMethods;
  if (m->iVersion < 2 || !m->xShmMap) return nullptr;
  void volatile* region = nullptr;
  // The 0 after the size asks SQLite not to create the region: a missing one comes back null.
  if (m->xShmMap(file, 0, kRegionSize, 0, &region) != SQLITE_OK || !region) return nullptr;
  const uint32_t* words = static_cast<const uint32_t*>(const_cast<void*>(region));
  return __atomic_load_n(words, __ATOMIC_ACQUIRE) == kWalIndexVersion ? words : nullptr;
}

void WalWatch::attach(sqlite3* db) { map_ = wal_index_header(db); }

bool WalWatch::read(uint32_t out[12]) const {
  if (!map_) return false;
  for (int i = 0; i < kWalIndexHeaderWords; ++i) out[i] = __atomic_load_n(map_ + i, __ATOMIC_ACQUIRE);
  return true;
}

// False also stands for "not known", so the caller has to look further.
bool WalWatch::unchanged(const uint32_t seen[12]) const {
  if (!map_) return false;
  // Every write of the header counts its change counter up and checksums
  // the header anew.
  const int c = kWalIndexChangeWord, s0 = kWalIndexChecksumWords[0], s1 = kWalIndexChecksumWords[1];
  return __atomic_load_n(map_ + c, __ATOMIC_ACQUIRE) == seen[c] &&
         __atomic_load_n(map_ + s0, __ATOMIC_ACQUIRE) == seen[s0] &&
         __atomic_load_n(map_ + s1, __ATOMIC_ACQUIRE) == seen[s1];
}
