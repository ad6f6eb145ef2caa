// Clearing of a note table: every record goes, after a confirmation.
#pragma once
#include <cstdint>

#include "tables/table_directory.h"

class NoteClearing {
 public:
  explicit NoteClearing(TableId table_id);
  ~NoteClearing() = default;
  NoteClearing(const NoteClearing&) = delete;
  NoteClearing& operator=(const NoteClearing&) = delete;

  // 0 cleared, 1 refused or failed (the failure has been shown).
  int16_t clearing_run();

  int16_t table_id;
};
