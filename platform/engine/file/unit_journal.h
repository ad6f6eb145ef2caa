// The journal of a unit of work: the changes of every table of the unit, kept
// beside each changed table as "<NAME>.DB-unit" from just before the tables
// commit until all of them have. Not for callers of the engine.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

struct UnitJournalEntry {
  std::string identity;   // canonical path of the table file (in the file: relative to the journal's folder)
  int64_t sequence = 0;   // the table's unit number once it holds the changes
  std::string changeset;  // SQLite session changeset of the table's "data"
};

struct UnitJournal {
  std::string id;  // 16 random bytes, naming one unit
  std::vector<UnitJournalEntry> entries;
};

std::string unit_journal_path(const std::string& table_path);
// The journal as it is written into folder (the canonical folder of the table
// beside which it lies): every table is named relative to that folder, so that
// a moved or copied installation settles its units where it now lies.
std::string encode_unit_journal(const UnitJournal& journal, const std::string& folder);
// False when the bytes are not a whole journal (bad magic, length or digest).
// Relative names are resolved against folder; absolute ones are kept.
bool decode_unit_journal(const std::string& bytes, const std::string& folder, UnitJournal* journal);
// The canonical folder of the file at path ("" when it cannot be resolved).
std::string canonical_folder_of(const std::string& path);
// Writes the journal beside a table: a temporary file, synced, moved into place,
// the directory synced. 0 or the engine's code (disk full, write-protected, ...).
short write_unit_journal(const std::string& table_path, const std::string& bytes);
// The bytes of the journal file at path; false when there is none.
bool read_unit_journal(const std::string& journal_path, std::string* bytes);
// The id of the journal at path, empty when there is none or it cannot be read.
std::string unit_journal_id(const std::string& journal_path);
// Removes the journal beside the table of db when it is still the unit's id,
// under the table's write lock so that no other unit's journal is removed.
void remove_unit_journal(sqlite3* db, const std::string& table_path, const std::string& id);

// The unit number of a table (0 before its first journalled unit), read inside
// the caller's transaction, and written there.
int64_t read_unit_sequence(sqlite3* db);
int write_unit_sequence(sqlite3* db, int64_t sequence);
// Applies a changeset inside the caller's transaction.
int apply_unit_changeset(sqlite3* db, const std::string& changeset);
std::string random_unit_id();
