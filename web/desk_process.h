// One desk: a program of its own, started for one browser session, in a private
// working folder, speaking over a socket pair. The argument vector is made here
// from the web server's own settings and the user's right; nothing the browser
// sends becomes an argument, a path or a command.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

struct DeskSetup {
  std::string program;       // the storedoc binary
  std::string installation;  // --dir
  std::string server;        // --server, may be empty
  std::string work_root;     // desks' private folders are made in here
  std::string date;          // --date, for reproducible runs; may be empty
};

struct DeskProcess {
  pid_t pid = -1;
  int fd = -1;         // the web server's end of the socket
  std::string folder;  // private: results/, printouts
};

// The argument vector of a desk's program.
std::vector<std::string> desk_arguments(const DeskSetup& setup, const char* right_option, const std::string& folder);
// Makes the folder, the socket pair and the process. False with the reason.
bool start_desk_process(const DeskSetup& setup, const char* right_option, DeskProcess* out, std::string* error);
// Removes a desk's folder and everything in it.
void remove_desk_folder(const std::string& folder);
