#include "tables/open_table.h"

OpenTable::OpenTable(OpenTable&& other) noexcept : table_(other.table_), record_(other.record_), open_(other.open_) {
  other.open_ = false;
}

OpenTable& OpenTable::operator=(OpenTable&& other) noexcept {
  if (this != &other) {
    (void)close();
    table_ = other.table_;
    record_ = other.record_;
    open_ = other.open_;
    other.open_ = false;
  }
  return *this;
}

ErrorCode OpenTable::open(const char* name) {
  (void)close();
  TableHandle table = 0;
  ErrorCode code = table_open(name, &table, 0, 0);
  if (code) return code;
  RecordHandle record = 0;
  code = recbuf_open(table, &record);
  if (code) {
    (void)table_close(table);
    return code;
  }
  table_ = table;
  record_ = record;
  open_ = true;
  return 0;
}

ErrorCode OpenTable::close() {
  if (!open_) return 0;
  // Cleared first, so a second close, such as the destructor's, does nothing.
  open_ = false;
  const ErrorCode buffer = recbuf_close(record_);
  const ErrorCode table = table_close(table_);
  return buffer ? buffer : table;
}
