// storedoc-web: one page, and per browser session one desk (a program of its
// own) whose screen and keys travel over a WebSocket.
#pragma once
#include <string>

#include "tools/print/printer_pdf.h"
#include "web/desk_process.h"

struct WebSettings {
  DeskSetup desk;
  std::string listen_address = "127.0.0.1";
  unsigned short listen_port = 8080;
  std::string page_folder;      // index.html and desk.js
  bool behind_proxy = false;    // a TLS reverse proxy in front: cookies are Secure
  std::string tls_certificate;  // PEM files: the server speaks TLS itself
  std::string tls_key;
  int grace_seconds = 60;   // a dropped connection may come back this long
  int idle_seconds = 1800;  // a desk without keys this long ends
  int max_desks = 20;       // desks at once
  Paper paper = Paper::a4;  // printouts' PDFs (printer_paper= of the settings)
};

// Runs until SIGINT or SIGTERM. Returns the exit code.
int run_web_server(const WebSettings& settings);
