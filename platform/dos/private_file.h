// Files the program writes from the installation's data outside its tables
// (printouts, results for spreadsheets, pictures of the screen): they hold the
// same data, so they get the tables' mode - for the owner only (0600), or
// for the group too (0660) when the installation is shared by a group (its
// folder, the current directory, is group-writable).
#pragma once
#include <cstdio>

unsigned private_file_mode();
// open(2) of path with O_CREAT and that mode; an existing file gets the mode too.
// The descriptor or -1 (errno set).
int private_file_open(const char* path, int flags);
// fopen with "wb" or "ab" over private_file_open; nullptr on failure.
FILE* private_file_fopen(const char* path, const char* how);
// Creates (or empties) the file with that mode, for a library that then
// writes it by its name: the file keeps the mode. False on failure.
bool private_file_prepare(const char* path);
