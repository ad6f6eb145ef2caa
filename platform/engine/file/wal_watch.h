// The one place that reads SQLite's WAL index (the -shm file) directly.
// Every commit of any connection rewrites the index header, so comparing it
// tells a call, without a read transaction, whether anybody committed since
// the last look - several times cheaper than PRAGMA data_version, which the
// engine asks only once the header moved. The header's layout is SQLite's
// own business: wal_index_header gives null for any other than the one known
// here, the engine then asks PRAGMA data_version at every call, and the
// engine tests fail loudly (tests/engine/wal_index_test.cpp).
#pragma once
#include <sqlite3.h>

#include <cstdint>

// The WAL-index header: twelve 32-bit words. Word 0 is the format version,
// word 2 the change counter that every commit counts up by one, words 10
// and 11 the header's checksum.
constexpr int kWalIndexHeaderWords = 12;
constexpr int kWalIndexChangeWord = 2;
constexpr int kWalIndexChecksumWords[2] = {10, 11};

// The header of the WAL index of db's main database, as SQLite maps it for
// the connection (it lives as long as the connection and opens no file of
// its own); call after the connection's first read transaction. Null when
// there is no index or its format is not the one above.
const uint32_t* wal_index_header(sqlite3* db);
