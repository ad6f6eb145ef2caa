// An installation already in the directory the installer is given: what it
// holds, so that it is never replaced unasked, and the replacement that keeps
// the backups and the seeds they were made with.
#pragma once
#include <string>

struct InstallationContents {
  int tables = 0;      // table files below the directory (the drives left out)
  long notes = -1;     // stock-in, stock-out and loss notes; -1 when they could not be counted
  int backups = 0;     // files on the mapped drives inside the directory
  std::string server;  // the settings' server line, when the tables are there
};

// Looks into the installation in dir (it holds a settings file).
InstallationContents look_into_installation(const std::string& dir);

// The one-line description of what an installation holds.
std::string describe_installation(const InstallationContents& contents);

// Empties dir for a new installation, keeping the mapped drives inside it
// (FLOPPY/) and the settings file under the first free name
// STOREDOC.INI.old, STOREDOC.INI.old2, ..., which *kept receives. False, with
// *error, when something could not be removed.
bool clear_for_replacement(const std::string& dir, std::string* kept, std::string* error);
