// SQLite's own integrity check of one table file, read straight from the file.
#pragma once
#include <string>

// "ok" for a sound file, SQLite's first complaint otherwise, "cannot open"
// when the file does not open.
std::string integrity(const std::string& path);
