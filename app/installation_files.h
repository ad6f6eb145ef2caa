// The files a directory must hold to be run as an installation; without them
// the program would read no configuration and find no table.
#pragma once
#include <string>

// The first file the installation in the current directory lacks, or "" when
// it has them all: the settings, and CONFIG unless the tables are on a server.
std::string missing_installation_file(bool tables_on_server);
