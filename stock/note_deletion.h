// Deleting a stock-in note, a stock-out note or a loss chosen from the pick list;
// for the notes the stock movement is taken back.
#pragma once
#include <cstdint>

#include "stock/stock_update.h"
#include "tables/table_directory.h"

class NoteDeletion {
 public:
  enum Mode : uint8_t { kLoss = 0, kStockIn = 1, kStockOut = 2 };

  // control: the mode byte, then the pick list's field numbers up to a 0.
  NoteDeletion(TableId table, const char* control);
  ~NoteDeletion() = default;
  NoteDeletion(const NoteDeletion&) = delete;
  NoteDeletion& operator=(const NoteDeletion&) = delete;

  void note_deletion_run();

  int32_t chosen_position;
  TableId table_id;
  uint8_t mode;
  char table[kTableEntrySize];
  char columns[10];
  char key[32];
  NoteValues note;
  uint8_t failed;

 private:
  // 1 chosen and confirmed, 0 nothing to do (the loss deleted, Esc, a refusal or an error shown).
  int choose();
  bool delete_note();
  // Deletes the note of key with its take-back, as one unit; true when stored.
  bool delete_and_take_back();
  static bool delete_from_list(void* self, const char* key);
  bool ok(ErrorCode code);
  static ErrorCode check(void* self, ErrorCode code);
};
