// Host options of the program binary. They change how the platform behaves
// (window, recording, clock, date, keyboard), never what the system does.
#pragma once
#include <string>

#include "platform/dos/dos.h"

struct HostOptions {
  std::string dir;  // installation directory; empty = current
  bool headless = false;
  bool windowed = false;  // asked for explicitly
  bool virtual_clock = false;
  DosDate date = {0, 0, 0};
  std::string record_gif;
  std::string screenshot_png;
  std::string screenshots_dir;
  std::string operator_keys;
  std::string printer;
  std::string script;       // key script instead of the installation's STOREDOC.TUR
  std::string results_dir;  // results for spreadsheets and documents (charts as PNG)
  std::string server;       // table server URL, over the settings' server= line
  bool keyboard = false;
  bool stop_after_script = false;
  int scale = 0;
  int desk_fd = -1;        // a desk in the browser: the socket its web server gave
  std::string desk_right;  // what the desk's user may run: query, stock, business, all
  bool help = false;
};

// Returns false with a message in *error when the options are bad.
bool parse_host_options(int argc, char** argv, HostOptions* options, std::string* error);
const char* host_options_usage();
