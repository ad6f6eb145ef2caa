// storedoc-table: looks into the tables of an installation.
//   list DIR               the tables of a directory with their record counts
//   fields TABLE           number, name, type string and key flag of each field
//   export TABLE [FILE]    UTF-8 CSV with a header row of field names
//   import TABLE FILE      appends the rows of such a CSV; all or nothing
//   check DIR [DATE]       the ledger check of an installation (ledger_check.h):
//                          every disagreement of STORE and LACKGOOD with the notes
//   report TABLE [--print] the screen report (or the printed one) in UTF-8
//   migrate DIR URL        moves the installation's tables onto the PostgreSQL
//                          server at URL, each checked record for record
// TABLE is a table name with its directory, as the program names tables
// ("demo/DATA/STORE"). The installation's passwords are built from the seeds of
// its settings file, found by walking up from the table's directory or given
// with --settings FILE.
#pragma once
#include <cstdio>
#include <string>

// Runs one command; 0 done, 1 failed (the reason on err), 2 bad usage.
int table_tool_run(int argc, char** argv, FILE* out, FILE* err);

// Whether the first field of an open table is a unique key, found out on a
// scratch copy (a second record with the same key is refused by a keyed table).
// -1 when it could not be told.
int table_key_flag(const std::string& table);
