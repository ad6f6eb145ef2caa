// storedoc-table report TABLE [--print]: the screen report (or the printed
// one, part after part) of a table of an installation, in UTF-8, made by the
// system's own report layout.
#pragma once
#include <cstdio>
#include <string>

// settings is the installation's settings file (its directory is the
// installation). 0 done, 1 failed (the reason on err).
int table_report(const std::string& table, const std::string& settings, bool print, FILE* out, FILE* err);
