// Whole tables between the backends: the table files as the server's backend
// reads and writes them when a table is copied from or onto the server.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/engine_state.h"

// The schema and every record of the table file at path, as one read
// transaction saw them, in the order of their appending.
short read_table_file(const std::string& path, Schema* schema, std::vector<std::vector<FieldValue>>* records);
// Writes the records (and the schema's password) into the table file at
// path, built just now with the schema's fields.
short fill_table_file(const std::string& path, const Schema& schema,
                      const std::vector<std::vector<FieldValue>>& records);
// The schema of the table file at path; the code of a file that cannot be read.
short read_table_file_schema(const std::string& path, Schema* schema);

bool file_exists(const std::string& path);
bool directory_of_exists(const std::string& path);
// Whether this program has the table of that identity open (or in its unit of work).
bool table_is_open(const std::string& identity);
// True when a program other than this one has the table file open.
bool open_elsewhere(const std::string& path);
// Removes a table's file and its companions (-wal, -shm); false on failure.
bool remove_table_files(const std::string& path);
// Moves a freshly built table file over path, companions of the old one removed first.
bool replace_table_file(const std::string& fresh, const std::string& path);
