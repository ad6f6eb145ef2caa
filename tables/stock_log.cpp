#include "tables/stock_log.h"

#include "platform/dos/dos.h"
#include "platform/engine/engine.h"
#include "tables/open_table.h"

namespace {

constexpr short kFields = 7;
const char* const kNames[kFields] = {"KIND", "LOGDATE", "GOODSNO", "BEFORE", "AFTER", "NOTES", "RUN"};
const char* const kTypes[kFields] = {"A10", "D", "A20", "N", "N", "N", "A32"};

}  // namespace

void stock_log_append(const char* kind, const char* goods, double before, double after, double notes, const char* run) {
  if (!stock_log_ready()) return;
  const std::string name = stock_log_name(kStore);
  OpenTable log;
  if (log.open(name.c_str()) != 0) return;
  const DosDate today = dos_today();
  DateValue day = 0;
  if (date_encode(static_cast<short>(today.month), static_cast<short>(today.day), static_cast<short>(today.year),
                  &day) != 0)
    return;
  RecordHandle r = log.record();
  if (recbuf_empty(r) != 0 || put_alpha(r, 1, kind) != 0 || put_date(r, 2, day) != 0 || put_alpha(r, 3, goods) != 0 ||
      put_double(r, 4, before) != 0 || put_double(r, 5, after) != 0 || put_double(r, 6, notes) != 0 ||
      put_alpha(r, 7, run) != 0)
    return;
  (void)record_append(log.table(), r);
}

bool stock_log_ready() {
  const std::string name = stock_log_name(kStore);
  short exists = 0;
  if (table_exists(name.c_str(), &exists) != 0) return false;
  return exists || table_create(name.c_str(), kFields, kNames, kTypes) == 0;
}

std::string stock_log_run_name() {
  const std::string name = stock_log_name(kStore);
  short exists = 0;
  RecordNumber count = 0;
  if (table_exists(name.c_str(), &exists) == 0 && exists) {
    OpenTable log;
    if (log.open(name.c_str()) == 0) (void)table_record_count(log.table(), &count);
  }
  return "R" + std::to_string(count);
}

std::string stock_log_name(TableId beside) {
  const std::string table = table_name(beside);
  const size_t slash = table.find_last_of('/');
  return (slash == std::string::npos ? std::string() : table.substr(0, slash + 1)) + "STOCKLOG";
}

void stock_log_stock_set(const char* goods, double before, double after) {
  stock_log_append("SETSTOCK", goods, before, after, 0);
}

void stock_log_notes_cleared(TableId notes, long count) {
  stock_log_append(notes == kStockIn    ? "CLEARIN"
                   : notes == kStockOut ? "CLEAROUT"
                                        : "CLEAR",
                   "", 0, 0, static_cast<double>(count));
}
