// Restore of a backup: every record of a backup table is appended to the note
// table, whatever its date. A note number that is already there stops the
// restore at that record; what was appended before it stays.
#pragma once
#include <cstdint>

#include "platform/engine/engine.h"
#include "tables/error_code.h"
#include "tables/open_table.h"
#include "tables/table_directory.h"

class NoteRestore {
 public:
  explicit NoteRestore(TableId table_id);
  ~NoteRestore() = default;
  NoteRestore(const NoteRestore&) = delete;
  NoteRestore& operator=(const NoteRestore&) = delete;

  // 0 done, 1 abandoned or failed (the failure has been shown).
  int16_t restore_run();

  int16_t table_id;
  char file[30];
  // The note table and the backup table, each with its record buffer.
  OpenTable notes;
  OpenTable backup;
  int16_t failed;

 private:
  // 1 a file name was given, 0 Esc.
  int16_t dialog();
  // Refuses (error 81) a backup whose fields are not the note table's, names and types.
  bool same_structure();
  void append_all();
  bool check(ErrorCode code);
};
