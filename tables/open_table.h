// A table opened with its primary index and one record buffer. The holder closes
// both again when it goes, the buffer first, on every return path; a failure of
// opening leaves nothing open. Results are the engine's codes, not shown: the
// owner passes them to its FirstFailure (or writes them out, in the tools).
#pragma once
#include "platform/engine/engine.h"
#include "tables/error_code.h"

class OpenTable {
 public:
  OpenTable() = default;
  ~OpenTable() { (void)close(); }
  OpenTable(const OpenTable&) = delete;
  OpenTable& operator=(const OpenTable&) = delete;
  OpenTable(OpenTable&& other) noexcept;
  OpenTable& operator=(OpenTable&& other) noexcept;

  // Opens name and a record buffer of it (a table held before is closed first).
  // 0, or the engine's code.
  ErrorCode open(const char* name);
  // Closes the buffer, then the table; nothing is held afterwards whatever the
  // engine answers. 0, or the first failure of the two.
  ErrorCode close();
  bool is_open() const { return open_; }
  TableHandle table() const { return table_; }
  RecordHandle record() const { return record_; }

 private:
  TableHandle table_ = 0;
  RecordHandle record_ = 0;
  bool open_ = false;
};
