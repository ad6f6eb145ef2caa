// Backup of the notes of a date range into a table of the user's choosing
// (typically A:\IN9701 on the floppy): the backup gets the note table's
// structure and the notes whose date field lies in the range.
#pragma once
#include <cstdint>

#include "platform/engine/engine.h"
#include "tables/error_code.h"
#include "tables/open_table.h"
#include "tables/table_directory.h"

class NoteBackup {
 public:
  // date_field: 1-based number of the date field that selects the notes.
  NoteBackup(TableId table_id, int16_t date_field);
  // Redraws the work area, which wipes the dialogue.
  ~NoteBackup();
  NoteBackup(const NoteBackup&) = delete;
  NoteBackup& operator=(const NoteBackup&) = delete;

  // 0 done, 1 abandoned or failed (the failure has been shown).
  int16_t backup_run();

  int16_t table_id;
  int16_t date_field;
  char file[30];
  // The note table and the backup table, each with its record buffer.
  OpenTable source;
  OpenTable target;
  int16_t failed;
  DateValue first_date;
  DateValue last_date;

 private:
  // 1 confirmed (file and dates taken), 0 abandoned.
  int16_t dialog();
  // 1 the dates are in order and were encoded; 0 after an error box.
  int16_t take_dates(const char* first, const char* last);
  // 1 when the backup may be written to file: not a table of the installation,
  // and an existing one only after a yes.
  int16_t target_allowed();
  void copy_range();
  bool check(ErrorCode code);
};
