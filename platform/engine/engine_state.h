// Inner state of the engine that both backends share: open tables with their
// cursor, keys and rows read ahead, record buffers, registered passwords.
// Each backend keeps the rest of a table in a kind of its own
// (file/file_table.h, server/pg_engine.h). Not for callers of the engine.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/keyset.h"

struct FieldDef {
  std::string name;
  std::string type;  // "A20", "N", "$", "S", "D"
  char kind = 'A';
  int width = 0;  // alpha width in bytes
};

struct FieldValue {
  bool blank = true;
  int64_t integer = 0;  // "S" and "D"
  double real = 0;      // "N" and "$"
  std::string bytes;    // "A"
  short misfit = 0;     // as read from a file: 0, or why the stored value does not fit the field (31, 30, 73)
};

struct Schema {
  std::vector<FieldDef> fields;
  bool keyed = false;
  std::string salt;  // both empty: not protected
  std::string hash;
};

// Records read ahead during a walk: consecutive records of the table in its
// order, each with its entry. The engine's own writes keep it true (an update
// replaces the row, a delete removes it); another program's commit drops it.
struct AheadRow {
  KeyEntry entry;
  std::vector<FieldValue> values;
  uint64_t missing = 0;  // fields not read (bit i: field i + 1), see Table::asks
  bool taken = false;    // the values went to a record buffer
};

struct ReadAhead {
  std::vector<AheadRow> rows;
  std::vector<AheadRow> spare;  // rows dropped, kept for their storage
  size_t hint = 0;              // index of the last row found
  bool got = false;             // record_get read the current record since the cursor last moved
  bool walking = false;         // the cursor came by record_next from a record that was read
  size_t batch = 128;           // rows the walk reads next
  void clear() {
    for (AheadRow& row : rows) spare.push_back(std::move(row));
    rows.clear();
    hint = 0;
  }
  void erase(size_t i) {
    spare.push_back(std::move(rows[i]));
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // A row to fill, with the storage of a dropped one when there is one.
  AheadRow& add() {
    if (spare.empty()) return rows.emplace_back();
    rows.push_back(std::move(spare.back()));
    spare.pop_back();
    rows.back().missing = 0;
    return rows.back();
  }
  // Index of the row of rowid, or -1.
  int64_t find(int64_t rowid);
};

struct EngineBackend;
class RowSource;

// An open table, as the front and the moves of both backends see it.
struct Table {
  virtual ~Table() = default;
  const EngineBackend* backend = nullptr;  // where the table lives (backend.h)
  const RowSource* source = nullptr;       // the steps that read its rows (row_source.h), its backend's
  std::string identity;                    // tells whether a table is open: its canonical path, or "pg:SCHEMA.TABLE"
  Schema schema;
  ReadAhead ahead;
  // The position index. It is built when a position is first needed
  // (record_goto, record_number) and dropped when another program commits;
  // until then the cursor moves along the table's own order.
  Keyset keys;
  bool indexed = false;
  // Keys appended during bulk work, not yet in keys (only while indexed).
  std::vector<KeyEntry> pending;
  // The current record: valid when the table is not empty (as of the last look).
  KeyEntry cur;
  bool has_cur = false;
  size_t pos = 0;       // current record number, kept while indexed
  bool before = false;  // after a delete: record_next lands on the current record
  int64_t count = -1;   // number of records when known without the index, else -1
  bool bulk = false;
  short bulk_error = 0;  // the failure that rolled the bulk work back
  int unit_member = -1;  // the unit's member it works through, -1 outside a unit
  // The fields record buffers of the table were asked for (asks by field,
  // wanted since the walk began); the table files read a walk's rows with
  // only those (file/file_table.h).
  std::array<uint32_t, 64> asks{};
  uint64_t wanted = 0;
  uint32_t gets = 0;  // records got, counted from one read ahead to the next
};

struct Recbuf {
  TableHandle table = 0;
  Table* owner = nullptr;  // the table of that handle: closing a table closes its buffers
  std::vector<FieldValue> values;
  uint64_t missing = 0;  // fields still to be read from the record at rowid (see Table::asks)
  int64_t rowid = 0;
  uint64_t live_row = 0;  // the row of a live walk it was got on (Table::live_row), 0 for none
};

struct Password {
  std::string text;
  // Hashes already computed for a table salt: (salt, hash).
  std::vector<std::pair<std::string, std::string>> cache;
};

struct UnitState;
struct UnitStateDeleter {
  void operator()(UnitState* unit) const;
};

struct EngineState {
  bool initialised = false;
  std::vector<std::unique_ptr<Table>> tables;    // handle = index + 1
  std::vector<std::unique_ptr<Recbuf>> recbufs;  // handle = index + 1
  std::vector<Password> passwords;
  int busy_ms = 3000;
  std::unique_ptr<UnitState, UnitStateDeleter> unit;  // the unit of work under way, if any
};

constexpr size_t kMaxTables = 64;
constexpr short kMaxUnitTables = 16;
constexpr size_t kMaxRecbufs = 256;
constexpr int kHashRounds = 4096;

// Inline: every field read goes through them.
inline EngineState& engine_state() {
  static EngineState state;
  return state;
}
inline Table* table_of(TableHandle handle) {
  auto& s = engine_state();
  if (handle < 1 || static_cast<size_t>(handle) > s.tables.size()) return nullptr;
  return s.tables[static_cast<size_t>(handle) - 1].get();
}
inline Recbuf* recbuf_of(RecordHandle handle) {
  auto& s = engine_state();
  if (handle < 1 || static_cast<size_t>(handle) > s.recbufs.size()) return nullptr;
  return s.recbufs[static_cast<size_t>(handle) - 1].get();
}

std::string quote_identifier(const std::string& name);
// Name of a table -> host path of its file and its canonical identity. 99 on a bad name.
short table_path(const char* name, std::string* path, std::string* identity);
// The directory part of a host path ("." for none).
std::string directory_part(const std::string& path);
// 0, or 81 when the installation expects another layout of the table of that name (layouts.cpp).
short check_expected_layout(TableHandle table, const char* name);
bool field_type_valid(const char* type, FieldDef* f);
// 0 when the schema is not protected or a registered password matches it.
short check_password(const Schema& schema);
std::string password_hash(const std::string& salt, const std::string& password);
// The key of a record with value v in its first field f.
KeyValue key_of(const FieldDef& f, const FieldValue& v);
