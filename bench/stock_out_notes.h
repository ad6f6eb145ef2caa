// The stock-out note layout of the installation, as the query and statistics
// benchmarks build it, with its ENGCH entries, the day numbers of its dates,
// the filling of one note, the engine's bare scan of a table of them and the
// start of a run in its folder.
#pragma once
#include <unistd.h>

#include <cstring>
#include <string>

#include "bench/bench_clock.h"
#include "platform/bgi/graphics.h"
#include "platform/clock/clock.h"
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

// What varies from note to note; the other fields are the same on every note.
struct NoteValues {
  const char* note_no;
  const char* goods_no;
  const char* goods_name;
  double price;
  double quantity;  // out and asked for alike
  DateValue date;   // booked and out alike
  const char* client;
};

inline void put_note(RecordHandle r, const NoteValues& note) {
  put_alpha(r, 1, note.note_no);
  put_alpha(r, 2, note.goods_no);
  put_alpha(r, 3, note.goods_name);
  put_alpha(r, 4, "500ml 24");
  put_double(r, 5, note.price);
  put_double(r, 6, note.quantity);
  put_double(r, 7, note.quantity);
  put_date(r, 8, note.date);
  put_date(r, 9, note.date);
  put_double(r, 10, note.price * note.quantity);
  put_alpha(r, 11, "box");
  put_alpha(r, 12, note.client);
  put_alpha(r, 13, "cash");
  put_double(r, 14, 100);
  put_alpha(r, 15, "by road");
  put_alpha(r, 16, "handler");
  put_alpha(r, 17, "");
}

// Seconds of the engine alone reading every record of the table, nothing done with it.
inline double bare_scan(const char* program, const char* table) {
  TableHandle t;
  RecordHandle r;
  check_or_exit(table_open(table, &t, 0, 0) == 0 && recbuf_open(t, &r) == 0, program, "scan open");
  const double start = now();
  short code = record_first(t);
  while (code == 0 && record_get(t, r) == 0) code = record_next(t);
  const double seconds = now() - start;
  table_close(t);
  return seconds;
}

// The run's start in dir: the virtual clock, the graphics mode (the
// computations draw their turning sign), the engine and ENGCH.
inline void start_note_bench(const char* program, const std::string& dir, bool goods_coded) {
  check_or_exit(chdir(dir.c_str()) == 0, program, "chdir");
  clock_use_virtual(true);
  bgi_register_linked_driver();
  int driver = kBgiDetect, mode = 0;
  bgi_init_graph(&driver, &mode, "");
  check_or_exit(engine_init() == 0, program, "engine_init");
  make_note_engch(program, goods_coded);
}
