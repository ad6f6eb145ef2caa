// A table opened by name with one record buffer, both closed when the holder goes.
#pragma once
#include "platform/engine/engine.h"
#include "tables/error_code.h"

class OpenTable {
 public:
  OpenTable() = default;
  ~OpenTable() { close(); }
  OpenTable(const OpenTable&) = delete;
  OpenTable& operator=(const OpenTable&) = delete;

  // 0, or the error (shown) of the open or of the buffer.
  short open(const char* name) {
    short code = show_error(table_open(name, &table_, 0, 0));
    if (code) return code;
    opened_ = true;
    code = show_error(recbuf_open(table_, &record_));
    if (code) return code;
    buffered_ = true;
    return 0;
  }
  // 0, or the error (shown) of closing the buffer or the table.
  short close() {
    short code = 0;
    if (buffered_) code = show_error(recbuf_close(record_));
    buffered_ = false;
    if (opened_) {
      short c = show_error(table_close(table_));
      if (!code) code = c;
    }
    opened_ = false;
    return code;
  }
  TableHandle table() const { return table_; }
  RecordHandle record() const { return record_; }

 private:
  TableHandle table_ = 0;
  RecordHandle record_ = 0;
  bool opened_ = false;
  bool buffered_ = false;
};
