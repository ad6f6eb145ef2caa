// Deleting a stock-in note, a stock-out note or a loss chosen from the pick list;
// for the notes the stock movement is taken back.
#pragma once
#include <cstdint>

#include "stock/stock_update.h"
#include "tables/first_failure.h"
#include "tables/table_directory.h"

class NoteDeletion {
 public:
  // The mode byte of the control text: what is deleted.
  enum class DeletionMode : uint8_t { kLossRecord = 0, kStockInNote = 1, kStockOutNote = 2 };

  // control: the mode byte, then the pick list's field numbers up to a 0.
  NoteDeletion(TableId table, const char* control);
  ~NoteDeletion() = default;
  NoteDeletion(const NoteDeletion&) = delete;
  NoteDeletion& operator=(const NoteDeletion&) = delete;

  void note_deletion_run();

  int32_t chosen_position;
  TableId table_id;
  DeletionMode mode;
  char table[kTableEntrySize];
  char columns[10];
  char key[32];
  NoteValues note;

  bool failed() const { return failure_.failed(); }

 private:
  // 1 chosen and confirmed, 0 nothing to do (the loss deleted, Esc, a refusal or an error shown).
  int choose();
  bool delete_note();
  // Deletes the note of key with its take-back, as one unit; true when stored.
  bool delete_and_take_back();
  static bool delete_from_list(void* self, const char* key);
  bool ok(ErrorCode code) { return failure_.ok(code); }

  FirstFailure failure_;
};
