// The one place where GB2312 texts of the system meet UTF-8 texts of the host
// (window title, logs, CSV files, typed input, data sources).
#pragma once
#include <string>

// Returns false when the input holds bytes that do not convert; out then holds
// what converted, with '?' for each bad character.
bool gb2312_to_utf8(const std::string& gb, std::string* out);
bool utf8_to_gb2312(const std::string& utf8, std::string* out);
