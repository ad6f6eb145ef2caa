// A private X server for window tests: Xvfb on a display of its own choosing,
// screenshots of its root window (xwd), and synthetic keys and window closing
// (XTest and Xlib, loaded at run time so the tests link nothing of X).
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

std::string find_program(const char* name);
// The X window id of this process's SDL window; 0 when there is none.
unsigned long sdl_x11_window();

class XvfbServer {
 public:
  XvfbServer() = default;
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  // Starts Xvfb with one screen of the given size; false when it does not come up.
  bool start(const std::string& xvfb, int width, int height);
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// The root window as 0xRRGGBB pixels, through `xwd -root`.
struct RootImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;
  uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};
bool capture_root(const std::string& display, const std::string& scratch_file, RootImage* out);

// Keys and a close request sent to the X server as if from a person.
class XInput {
 public:
  ~XInput();
  // False when libX11 or libXtst cannot be loaded or the display cannot be opened.
  bool open(const std::string& display);
  bool tap_key(unsigned long keysym);       // press and release
  bool close_window(unsigned long window);  // the window manager's "close" message
  // The smallest size the window asks the window manager for (WM_NORMAL_HINTS);
  // false when it asks for none.
  bool minimum_size(unsigned long window, int* width, int* height);

 private:
  void* x11_ = nullptr;
  void* xtst_ = nullptr;
  void* display_ = nullptr;
};
