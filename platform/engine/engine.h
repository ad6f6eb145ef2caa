// The table engine: named tables of typed fields with a cursor per open table,
// stored one SQLite database per table. Every operation returns 0 or one of the
// engine's codes 1..139 (see engine_codes.h).
//
// Tables and files
//   A table name may carry a directory ("DATA/GOODS") or be written as a DOS
//   user writes it ("A:\IN9701", through the drive map of platform/dos). The
//   table is the file <directory>/<NAME>.DB, the final component upper-cased
//   (DOS names ignore case), plus SQLite's -wal and -shm companions. A final
//   component that is empty, longer than 64 bytes or holds '.', blanks, control
//   characters or one of / \ : * ? " < > | is a bad name (99). The file holds
//   the tables "data" (one row per record, columns named after the fields, an
//   explicit INTEGER PRIMARY KEY "__seq__" in insertion order), "fields" and
//   "meta"; it can be read with the sqlite3 tool.
//   Missing table: 120. Missing directory on create or copy: 2. Delete, empty,
//   copy onto, create over or protect a table this program has open (or that
//   belongs to its unit of work): 83. Delete, copy onto and create over a table
//   that another program holds open: 3 (file busy); its connection would go on
//   with a file that is no longer the table. Create and copy build the new file
//   beside the target; a new table is moved into place, an existing one receives
//   the new content inside one transaction of its own file, so an interrupted
//   run leaves the old table or the complete new one, and a program that opens
//   it meanwhile sees one of the two whole. Empty is one transaction too.
//   Table files and their companions are created for their owner only (0600),
//   or 0660 in a directory that is group-writable (an installation shared by a group).
//   A full disk gives 41, a write-protected medium or a file or directory we
//   may not write 124.
//
// Durability and other programs
//   Every change is committed when its call returns (WAL, synchronous NORMAL,
//   each write in BEGIN IMMEDIATE). A lock held by another program is waited
//   for up to the busy timeout (3 s unless engine_set_busy_timeout changed it),
//   then the record operations give 118 (table busy) and the whole-table ones
//   (open, create, delete, empty, copy, protect) give 3 (file busy). Changes made
//   by another program are seen at the next call (the cursor looks its record
//   up again and the record numbers are counted anew when next needed); if the
//   current record was deleted there, the cursor stands as after a delete of
//   our own. Opening a table reads no keys: the records are numbered at the
//   first record_goto or record_number.
//
// Units of work
//   engine_begin_unit names the tables of one unit (up to 16). It write-locks
//   them all, or gives 118 and locks nothing when another program keeps one
//   of them past the busy timeout. Until engine_commit_unit or
//   engine_abandon_unit, every open table of those names - open before the unit
//   or opened inside it - reads and writes through the unit: every read inside
//   it sees the tables as they are and cannot change before the commit, so a
//   read that decides a write stays true. Tables outside the unit are used as
//   always. A table of the unit may be opened and closed as often as the work
//   needs; closing it keeps its changes in the unit. Commit makes every change
//   of the unit durable together, also across a kill in its middle; abandon
//   (and engine_exit, or a kill) drops them all. A failure after which the
//   work was rolled back (disk full, an I/O error) makes the commit fail with
//   that code and drop the whole unit. One unit at a time; bulk work cannot run
//   inside it (83 for a table in bulk work at begin). Two handles of one table
//   inside a unit share its transaction, but each cursor follows only its own
//   changes until the unit ends; a unit's work goes through one handle per
//   table at a time (open, work, close), as the stock movements do. A unit
//   holds either server tables or table files, never both (83). How the
//   journals make it whole: docs/engine.md.
//
// Server tables
//   With a server set (engine_set_server, server_route.h), the tables inside
//   the installation live on a PostgreSQL server instead: one schema per
//   folder ("SYSTEM", "CODE", "DATA", "ROOT" for the installation's own), one
//   server table per table; other folders (FLOPPY/, the drive of the backups)
//   stay files. Every statement of this header holds for them, except what is
//   about files. table_copy works across the two (file to server, server to
//   file, server to server), and a server name and a file name are never the
//   same table. What differs:
//   - A server that cannot be reached, or a connection lost in a call, gives
//     126; the next call logs in again (and reads every open table again). A
//     folder of the installation is a schema, made when its first table is
//     created: no 2. Inside a unit, a lost connection gives 126 for the unit's
//     calls up to its end, and nothing of it is stored.
//   - Another desk's change is seen at the next call once its notice has come.
//   - Delete, copy onto and create over give 3 while another program holds the
//     table open; open waits (busy timeout) while another program replaces it.
//   - Unit begin gives 120 for a missing table and 12 for a protected one
//     without its password, all or none locked.
//   - A failed write inside a unit or bulk work loses the whole work, except a
//     key already there, which only refuses that write (97).
//   The connections, the notices and the round trips: docs/engine.md.
//
// Order and record numbers
//   Keyed tables (key = field 1) are in key order: alpha keys by their bytes,
//   numbers by value, a blank key first. A second record with the same key,
//   blank included, is refused with 97 on append and update. Unkeyed tables are
//   in insertion order. Records are numbered 1..N in that order; moving to any
//   number costs the same at every position.
//
// The current record
//   - After table_open the current record is record 1.
//   - After record_append and record_update the record written is current (in a
//     keyed table at the place its key gives it).
//   - record_next after the last record gives 101, record_prev before the first
//     102; the cursor stays where it was.
//   - record_goto outside 1..N gives 31 and leaves the cursor.
//   - After record_delete the record that followed the deleted one is current
//     and has its number, but the cursor stands before it: record_get (and
//     record_update, record_delete, record_number) act on it, and the next
//     record_next lands on it without moving. A walk "record_get ...
//     record_delete or record_update ... record_next" thus visits every record
//     once. record_prev goes to the record before the deleted one (102 if there
//     is none). When the deleted record was the last, the new last record is
//     current and record_next gives 101.
//   - On an empty table record_first, record_goto, record_get, record_number,
//     record_update and record_delete give 105; record_next gives 101 and
//     record_prev 102, so a walk ends normally; search_field gives 89.
//
// Searching (search_field)
//   The value of the field in the buffer is compared with the records' values
//   (alpha by exact bytes; a blank value finds blank fields).
//   mode 0: the first record in table order with that value.
//   mode bit 0 (1): the first such record after the current one (right after a
//     delete, the record the cursor stands before is searched too).
//   mode bit 1 (2, 3 with bit 0): closest match. An equal value gives 0; else the
//     first record (after the current one with bit 0) whose value is greater
//     becomes current and the result is 89; when no record has a greater value
//     the last record becomes current and the result is 89.
//   Without the closest bit a failed search (89) leaves the cursor.
//   On the key field of a keyed table the search costs the same as a goto.
//
// Values
//   Alpha values are exact bytes; put_alpha cuts them to the field width.
//   get_alpha's size counts the terminating NUL; longer values are cut to
//   size - 1 bytes. A field is blank (field_is_blank) until a value is put
//   into it; blank differs from 0 and from an empty alpha value. Reading a
//   blank field gives 0 and the blank value of its type: kEngineBlankShort,
//   kEngineBlankDouble (NaN), kEngineBlankDate, or an empty text for alpha;
//   putting that value makes a short, number or date field blank again (an
//   empty text put into an alpha field is an empty value, not a blank). Get and put of a type the
//   field does not have give 30; a bad field number 75, a bad buffer 104, a
//   buffer of another table 104.
//
// Dates
//   A date is a day number: 1 is 1 January of year 1 (proleptic Gregorian
//   calendar), kEngineLastDay is 31 December 9999. date_encode adds 1900 to a
//   year under 100 and gives 73 for a day that does not exist (30 February, 29
//   February outside leap years, month 13, year above 9999, negative years).
//   date_decode gives 73 for a day number outside 1..kEngineLastDay, and put_date
//   refuses those (73) except the blank date.
//
// Passwords
//   table_protect marks a table protected by a password; the file keeps only a
//   random salt and an iterated salted SHA-256 of it. A protected table opens
//   (and can be copied, emptied, deleted, replaced) only after password_add has
//   registered a matching password; until then the result is 12.
//
// Bulk work
//   engine_begin_bulk / engine_end_bulk put every change of a table between them
//   into one transaction, committed by engine_end_bulk. Other programs cannot
//   write the table meanwhile. A crash, or table_close before engine_end_bulk,
//   discards the whole bulk work, so a half-filled result table is never kept.
//   A failure after which SQLite has rolled the transaction back (disk full, an
//   I/O error) loses the whole bulk work: every later write of it and
//   engine_end_bulk give that failure's code, and nothing is written on its own.
//   Keys appended meanwhile are sorted into the cursor's order together, at the
//   next call that needs the cursor (or at engine_end_bulk). Records appended
//   to a table without a key are written a few at a time: every other call on
//   the table sees them all, and a failure in writing them is given by the
//   append that writes them, by the next call on the table or by
//   engine_end_bulk, and loses the whole bulk work like any other.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>

using TableHandle = short;
using RecordHandle = short;
using FieldHandle = short;  // 1-based field number
using RecordNumber = int32_t;
using DateValue = int32_t;  // day number

// Blank values of the types, as get_* returns them for a blank field.
constexpr short kEngineBlankShort = std::numeric_limits<short>::min();
constexpr double kEngineBlankDouble = std::numeric_limits<double>::quiet_NaN();
constexpr DateValue kEngineBlankDate = std::numeric_limits<DateValue>::min();
constexpr short kEngineLastYear = 9999;
constexpr DateValue kEngineLastDay = 3652059;  // 9999-12-31
constexpr unsigned kEngineFieldNameMax = 24;   // bytes, without the NUL
constexpr unsigned kEnginePasswordMax = 255;

short engine_init();
// Closes every open table (unfinished bulk work is discarded) and forgets the passwords.
short engine_exit();
// How long a lock of another program is waited for before the busy codes.
short engine_set_busy_timeout(int milliseconds);

short password_add(const char* password);
// Protects an existing, closed table with password (for the installation builder).
short table_protect(const char* name, const char* password);

// index must be 0; save_every_change is accepted and ignored (every change is durable).
short table_open(const char* name, TableHandle* out, short index, short save_every_change);
// Also closes the table's record buffers.
short table_close(TableHandle table);
short table_exists(const char* name, short* flag);
// The layout the installation expects of a table: "NAME:TYPE,NAME:TYPE,..."
// (its fields in order). Opening a table of that name whose fields differ -
// another table's file put in its place - gives 81, on both backends.
short engine_expect_layout(const char* name, const char* layout);
// Reads the expected layouts from a file: one line per table, its name, a
// blank and its fields as NAME:TYPE separated by blanks ('#' comments). 5 when
// the file cannot be read, 6 for a line that is not a layout.
short engine_load_layouts(const char* path);
void engine_forget_layouts();
// The file of an installation that holds them, in its own folder.
constexpr const char* kLayoutsFile = "STOREDOC.LAY";
// Whether two names reach the same table file (directories resolved, case of the
// final component ignored); 99 when either is a bad name.
short table_same(const char* a, const char* b, short* same);
// types: "A1".."A255", "N", "$", "S", "D". Creates an unkeyed table; an existing
// table of that name is replaced. Field names: 1..24 bytes, distinct ignoring case.
short table_create(const char* name, short field_count, const char* const* names, const char* const* types);
// A working table of text fields (every type "A<n>") made with its records, as
// table_create and a record_append of each record would make it:
// texts[r * field_count + i] is field i of record r, as put_alpha takes it.
// A working table belongs to one run and is made anew by the next: it is not
// synced (a crash may lose it, never a table that was stored).
short table_create_working(const char* name, short field_count, const char* const* names, const char* const* types,
                           int32_t record_count, const char* const* texts);
// As table_create; key_fields 1 makes the first field the primary key (0 = unkeyed).
short table_create_keyed(const char* name, short field_count, const char* const* names, const char* const* types,
                         short key_fields);
short table_delete(const char* name);
short table_empty(const char* name);
// A consistent copy through SQLite's backup; the target may lie in another directory
// and is replaced when it exists. A protected table's copy keeps its protection.
short table_copy(const char* source, const char* target);
// Removes what killed programs left in folder: the files of tables built
// under another name that never went into place (<NAME>.DB.new and its logs)
// and unit journals never moved into place (<NAME>.DB-unit.tmp). Files that a
// running program is still writing are left. 0, or 2 for a missing folder.
short engine_remove_leftovers(const char* folder);
short table_record_count(TableHandle table, RecordNumber* count);
short table_field_count(TableHandle table, short* count);
// The name is cut to size - 1 bytes; a type that does not fit gives 117.
short field_name(TableHandle table, FieldHandle field, short size, char* out);
short field_type(TableHandle table, FieldHandle field, short size, char* out);

// A new buffer has every field blank.
short recbuf_open(TableHandle table, RecordHandle* out);
short recbuf_close(RecordHandle record);
short recbuf_empty(RecordHandle record);
// Buffers of tables with the same field types; else 81.
short recbuf_copy(RecordHandle source, RecordHandle target);
// One field's value from one buffer to another, by the field's type letter
// ('A' alpha, 'S' short, 'D' date, any other a number).
short field_value_copy(char type, RecordHandle from, FieldHandle from_field, RecordHandle to, FieldHandle to_field);

short record_get(TableHandle table, RecordHandle record);
// Whether every value of the record read into the buffer fits its field: a
// table file written elsewhere may hold a text longer than its field, a text
// in a number field, a number too large for a short or a day outside
// 1..kEngineLastDay. 0, or the code of the first field that does not fit
// (31 too long or too large, 30 of another type, 73 no date) with its number
// in *field.
short record_check(RecordHandle record, FieldHandle* field);
short record_first(TableHandle table);
short record_next(TableHandle table);
short record_prev(TableHandle table);
short record_goto(TableHandle table, RecordNumber number);
short record_number(TableHandle table, RecordNumber* out);
short record_append(TableHandle table, RecordHandle record);
short record_update(TableHandle table, RecordHandle record);
short record_delete(TableHandle table);

// mode bit 0: search after the current record; bit 1: closest match.
short search_field(TableHandle table, RecordHandle record, FieldHandle field, short mode);

// size counts the terminating NUL; longer values are cut to size - 1 bytes.
short get_alpha(RecordHandle record, FieldHandle field, short size, char* out);
short get_short(RecordHandle record, FieldHandle field, short* out);
short get_double(RecordHandle record, FieldHandle field, double* out);
short get_date(RecordHandle record, FieldHandle field, DateValue* out);
short put_alpha(RecordHandle record, FieldHandle field, const char* value);
short put_short(RecordHandle record, FieldHandle field, short value);
short put_double(RecordHandle record, FieldHandle field, double value);
short put_date(RecordHandle record, FieldHandle field, DateValue value);
short put_blank(RecordHandle record, FieldHandle field);
short field_is_blank(RecordHandle record, FieldHandle field, short* blank);

short date_encode(short month, short day, short year, DateValue* out);
short date_decode(DateValue date, short* month, short* day, short* year);

// Bulk work sharing one commit (see above).
short engine_begin_bulk(TableHandle table);
short engine_end_bulk(TableHandle table);

// Units of work over named tables (see above).
short engine_begin_unit(const char* const* names, short count);
short engine_commit_unit();
short engine_abandon_unit();

// Copying the records that pass a filter (table_select_into)
//   Appends to the existing table target, in the source's order, every record
//   of source that passes every filter, each reduced to the source fields
//   listed in fields (field i of the target takes fields[i], of the same
//   type, else 81). The target must not be open in this program (83). The
//   records go in together or not at all; with durable 0 the target is a
//   working table that is made anew by every run, and its writes are not
//   synced (a crash may lose it, never a table that was stored). Afterwards
//   the source's current record is its first. progress, when given, is called now and then
//   while the records are read (a caller may draw a sign of life there).
//   A filter tests one field:
//   - alpha: its parts, each a test of the value as get_alpha with text_size
//     gives it: 'c' it contains the part's text from the start of a character
//     to the start of another or the end (a character being two bytes with
//     bit 7 set in both, or one byte; an empty text is in every value), 'e'
//     it equals the text; negate '#' flips the part;
//   - number, currency, short (a short read as a number; a blank short as
//     kEngineBlankShort, a blank number as NaN): test '=', '#' (not equal),
//     '>', '/' (greater or equal), '<', '\\' (less or equal) against number,
//     two values being equal when they agree to ten significant digits
//     (engine_same_to_ten_digits); test 0 always holds;
//   - date: from <= the date <= to (a blank date is below every day), no parts.
//   Parts are joined left to right without precedence: the connector of part
//   i ('&' and, '|' or) joins the result so far with part i + 1.
//   Table files do it in one statement of SQLite, tables on the server in the
//   server's statements; a source inside a unit or bulk work record by record
//   through the calls above.
struct EngineFilterPart {
  char test = 0;
  char negate = 0;
  char connector = 0;
  double number = 0;
  const char* text = "";
};
struct EngineFilter {
  FieldHandle field = 0;
  short text_size = 256;
  short part_count = 0;
  const EngineFilterPart* parts = nullptr;
  DateValue from = 0;
  DateValue to = 0;
};
using EngineProgress = void (*)(void* context);
short table_select_into(TableHandle source, const char* target, short field_count, const FieldHandle* fields,
                        short filter_count, const EngineFilter* filters, short durable, EngineProgress progress,
                        void* context);
// Whether a and b agree when both are written with ten significant digits.
bool engine_same_to_ten_digits(double a, double b);
// Whether part occurs in value from the start of a character to the start of
// another or the end (see table_select_into); an empty part is in every value.
bool engine_text_contains(const char* value, size_t value_length, const char* part, size_t part_length);

// Reading the records that pass a filter where they are (table_select_each)
//   Calls visit once for every record of source that passes every filter (as
//   for table_select_into), in the source's order, with the values of the
//   fields listed in fields: values[i] of fields[i]. A text is its bytes (not
//   NUL-terminated, valid during the call); blank marks a blank field. A
//   non-zero result of visit ends the reading and is the result. Afterwards
//   the source's current record is its first.
struct EngineValue {
  short blank = 1;
  const char* text = "";
  size_t length = 0;    // of text
  double number = 0;    // "N", "$"
  int32_t integer = 0;  // "S", "D"
};
using EngineVisit = short (*)(void* context, const EngineValue* values);
short table_select_each(TableHandle source, short field_count, const FieldHandle* fields, short filter_count,
                        const EngineFilter* filters, EngineVisit visit, void* context);
// As table_select_each, the records in an order of the engine's choosing (a
// table file's own order, with no sort): for a reader whose result does not
// depend on the order of the records.
short table_select_each_any_order(TableHandle source, short field_count, const FieldHandle* fields, short filter_count,
                                  const EngineFilter* filters, EngineVisit visit, void* context);

// Sums by group of the records that pass a filter (table_select_sums)
//   The records of source that pass every filter (as for table_select_into)
//   fall into groups by the value of group_field, an alpha field, as a reader
//   with a buffer of 256 bytes gets it (a blank is the empty text); with
//   group_field 0 they are one group. For each group with a record, visit
//   gets the group's value and sums[k] for each of the sums asked: the value
//   of sums[k].field (a number or currency field, a blank or NaN counting as
//   0) added over the group's records that count for it - every record when
//   its date_field is 0, else those whose date (a blank below every day) lies
//   from from to to - each added in the source's order to a sum that starts
//   at 0, so that the sums are the very doubles a reader adding record by
//   record gets. With groups_in_order the groups come in the order of their
//   first record in the source's order, else in any order. progress, when
//   given, is called now and then. A non-zero result of visit ends the
//   reading and is the result. Afterwards the source's current record is its
//   first. Tables on the server make the sums in the server where its
//   statement can decide every row; table files in one pass of the records.
struct EngineSum {
  FieldHandle field = 0;
  FieldHandle date_field = 0;
  DateValue from = 0;
  DateValue to = 0;
};
using EngineSumsVisit = short (*)(void* context, const EngineValue& group, const double* sums);
struct EngineSumsRequest {
  FieldHandle group_field = 0;
  bool groups_in_order = false;
  short sum_count = 0;
  const EngineSum* sums = nullptr;
  short filter_count = 0;
  const EngineFilter* filters = nullptr;
  EngineSumsVisit visit = nullptr;
  EngineProgress progress = nullptr;
  void* context = nullptr;
};
short table_select_sums(TableHandle source, const EngineSumsRequest& request);
