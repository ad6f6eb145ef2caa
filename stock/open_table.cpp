/*
 * Opens a table with its record buffer; a flag for each lets close release just what was opened,
 * even after a partial open or a second call.
 */
#include "stock/open_table.h"

ErrorCode OpenTable::open(const char* name) {
  close();
  ErrorCode code = table_open(name, &table_, 0, 0);
  if (code) return code;
  table_open_ = true;
  code = recbuf_open(table_, &record_);
  if (code) {
    close();
    return code;
  }
  record_open_ = true;
  return 0;
}

void OpenTable::close() {
  if (record_open_) recbuf_close(record_);
  if (table_open_) table_close(table_);
  record_open_ = false;
  table_open_ = false;
}
