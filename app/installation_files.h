// The files a directory must hold to be run as an installation; without them
// the program would draw boxes without text and read no configuration.
#pragma once
#include <string>

// The first file the installation in the current directory lacks, or "" when
// it has them all. Tables on a server have no CONFIG file of their own.
std::string missing_installation_file(bool tables_on_server);
