// The stock-out note layout of the installation, as the query and statistics
// benchmarks build it, with its ENGCH entries and the day numbers of its dates.
#pragma once
#include <cstring>
#include "bench/bench_clock.h"
#include "platform/engine/engine.h"

#include "tables/table_directory.h"

inline const char* const kNoteNames[] = {"OUTNOTENO", "GOODSNO",  "GOODNAME", "GOODSPEC", "OUTPRICE", "OUTNUM",
                                         "ASKNUM",    "BOOKDATE", "OUTDATE",  "OUTSUM",   "GOODUNIT", "CLIENT",
                                         "PAYWAY",    "DISCOUNT", "SENDWAY",  "HANDLER",  "REMARK"};
inline const char* const kNoteTypes[] = {"A10", "A8", "A24", "A16", "N", "N",   "N",  "D",  "D",
                                         "N",   "A8", "A24", "A10", "N", "A10", "A8", "A30"};
constexpr short kNoteFields = 17;

inline DateValue note_day(const char* program, int y, int m, int d) {
  DateValue v = 0;
  check_or_exit(date_encode(static_cast<short>(m), static_cast<short>(d), static_cast<short>(y), &v) == 0, program,
                "date");
  return v;
}

// ENGCH with a plain entry for every note field, each labelled with its own
// name; with goods_coded, GOODSNO is a code of the goods (field A of table 0).
inline void make_note_engch(const char* program, bool goods_coded) {
  const char* names[] = {"FIELDNAME", "FIELDKIND", "FIELDNUM", "FIELDCODE", "FIELDLABEL"};
  const char* types[] = {"A24", "A1", "S", "A6", "A8"};
  const char* engch = table_name(kEngch);
  check_or_exit(table_create_keyed(engch, 5, names, types, 1) == 0, program, "ENGCH");
  TableHandle t;
  RecordHandle r;
  check_or_exit(table_open(engch, &t, 0, 0) == 0 && recbuf_open(t, &r) == 0, program, "ENGCH open");
  for (const char* name : kNoteNames) {
    const bool goods = goods_coded && std::strcmp(name, "GOODSNO") == 0;
    put_alpha(r, 1, name);
    put_alpha(r, 2, goods ? "G" : "");
    put_short(r, 3, 0);
    put_alpha(r, 4, goods ? "ABCE" : "");
    put_alpha(r, 5, name);
    check_or_exit(record_append(t, r) == 0, program, "ENGCH append");
  }
  table_close(t);
}
