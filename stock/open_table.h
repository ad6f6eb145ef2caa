// A table opened with its primary index and one record buffer, both closed again
// when the holder goes (buffer first), on every return path.
#pragma once
#include "platform/engine/engine.h"
#include "tables/error_code.h"

class OpenTable {
 public:
  OpenTable() = default;
  ~OpenTable() { close(); }
  OpenTable(const OpenTable&) = delete;
  OpenTable& operator=(const OpenTable&) = delete;

  // 0, or the engine's code (not shown); nothing stays open after a failure.
  ErrorCode open(const char* name);
  void close();
  bool is_open() const { return table_open_; }
  TableHandle table() const { return table_; }
  RecordHandle record() const { return record_; }

 private:
  TableHandle table_ = 0;
  RecordHandle record_ = 0;
  bool table_open_ = false;
  bool record_open_ = false;
};
