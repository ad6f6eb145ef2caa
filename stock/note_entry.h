// Entering a stock-in note, a stock-out note or a loss, and changing a loss: the
// record form of the movement table, with the stock and shortages following
// every note as it is stored.
#pragma once
#include <cstdint>

#include "forms/record_form.h"
#include "stock/stock_update.h"

class NoteEntry : public RecordForm {
 public:
  // The mode byte of the control text.
  enum class EntryMode : uint8_t { kNewRecord = 0, kChange = 1, kNewStockIn = 2, kNewStockOut = 3 };
  // What a new note does to the stock.
  enum class StockKind : uint8_t { kNone = 0, kIn = 1, kOut = 2 };

  // control: the mode byte, then the pick list's field numbers up to a 0.
  NoteEntry(TableId table, const char* control);
  ~NoteEntry() override;

  void note_entry_run();

  int32_t chosen_position;
  char lookup_columns[8];
  StockKind stock_kind;
  TableId table_id;

 private:
  void new_record();
  void change();
  // true when the number in the first field is already in the table.
  bool duplicate_number();
  // true (after the message) when a stock note's quantity is blank, 0 or below.
  bool quantity_refused();
  NoteValues note_values();
  void take_note_values(const NoteValues& values);
  // The result of one attempt to store the typed note.
  enum class Stored { kDone, kDuplicate, kFailed };
  // Stores the note with its movement as one unit; questions are asked with no
  // unit open, the boxes that only inform follow the commit.
  Stored store_note();
  // After a commit whose answer was lost: whether the note of this number in
  // the table is the one typed here (then it is stored already).
  bool own_note_stored();

  // A commit failed without telling whether the server kept it.
  bool commit_unsure_ = false;
};
