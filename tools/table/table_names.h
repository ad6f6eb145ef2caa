// The tables of a folder of table files, by the names the engine opens them by.
#pragma once
#include <string>
#include <vector>

// The names of the table files (NAME.DB) in folder, without the ending, sorted.
// False when the folder cannot be read.
bool table_names_in(const std::string& folder, std::vector<std::string>* names);
