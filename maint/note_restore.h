// Restore of a backup: every record of a backup table is appended to the note
// table, whatever its date, all in one commit or none. A record whose values do
// not fit the note table's fields stops the restore before anything is
// appended; a note number that is already there stops it and nothing is kept.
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
  // Every record of the backup read and checked against its fields; false
  // (shown with the note number and the field) at the first that does not fit.
  bool all_fit();
  void append_all();
  void refuse_note(ErrorCode code, RecordHandle from, const char* field);
  bool check(ErrorCode code);
};
