/*
 * Starts a private X server, captures its root window as pixels and drives a window on it with
 * synthetic input. find_program can supply the path for XvfbServer::start, which forks Xvfb and
 * learns the display number through a pipe. That display name is what capture_root and
 * XInput::open take. The other XInput calls look up their X functions by name each time and return
 * false until open has succeeded; sdl_x11_window gives the window id that two of them need.
 */
#include "tests/host/x_display.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

// Tries the PATH entries in order and returns the first executable match, or an empty string when
// there is none.
std::string find_program(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

XvfbServer::~XvfbServer() {
  // pid_ is -1 before a fork, and kill with -1 would signal every process this user may signal.
  // The waitpid reaps the child so that no zombie stays behind.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

bool XvfbServer::start(const std::string& xvfb, int width, int height) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  pid_ = fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    close(fds[0]);
    int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) {
      dup2(null_fd, 1);
      dup2(null_fd, 2);
    }
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
          static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
  }
  // The parent must drop its write end, or a child that dies would not show up as end of file in
  // the loop below.
  close(fds[1]);
  // Xvfb writes the display number it took once it accepts connections.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The 20 seconds start again for each byte. "99" and a newline give ":99"; a timeout or end of
  // file before the first digit gives false, and the destructor still stops the child.
  while (poll(&p, 1, 20000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number.push_back(c);
  }
  close(fds[0]);
  if (number.empty()) return false;
  display_ = ":" + number;
  return true;
}

unsigned long sdl_x11_window() {
  for (Uint32 id = 1; id < 64; ++id) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    if (!w) continue;
    SDL_SysWMinfo info;
    // SDL checks this version before it fills the struct, so it has to be set first.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11) return info.info.x11.window;
  }
  return 0;
}

namespace {

uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

uint32_t channel(uint32_t pixel, uint32_t mask) {
  // A zero mask has no set bit, so the shift loop would not end.
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  uint32_t v = (pixel & mask) >> shift;
  const uint32_t max = mask >> shift;
  // Scales other widths to 0..255: mask 0xF800 gives shift 11 and max 31, so 16 becomes 16 * 255 /
  // 31 = 131.
  return max == 255 ? v : v * 255 / max;
}

}  // namespace

bool capture_root(const std::string& display, const std::string& scratch_file, RootImage* out) {
  const std::string command = "xwd -root -silent -display " + display + " -out " + scratch_file;
  if (std::system(command.c_str()) != 0) return false;
  std::ifstream in(scratch_file, std::ios::binary);
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // be32 checks no bounds; the last field read below ends at byte 80.
  if (b.size() < 100) return false;
  // XWD: a header of big-endian 32-bit fields, the window name, the colours, the pixels.
  const uint32_t header_size = be32(b, 0), format = be32(b, 8), width = be32(b, 16), height = be32(b, 20),
                 byte_order = be32(b, 28), bits_per_pixel = be32(b, 44), bytes_per_line = be32(b, 48),
                 red = be32(b, 56), green = be32(b, 60), blue = be32(b, 64), colours = be32(b, 76);
  if (be32(b, 4) != 7 || format != 2 || (bits_per_pixel != 32 && bits_per_pixel != 24)) return false;
  // header_size includes the window name, and a colour entry takes 12 bytes.
  const size_t data = header_size + size_t{colours} * 12;
  const size_t bytes = bits_per_pixel / 8;
  if (b.size() < data + size_t{bytes_per_line} * height) return false;
  // The false returns all lie above, so a failed capture leaves out untouched.
  out->width = static_cast<int>(width);
  out->height = static_cast<int>(height);
  out->rgb.assign(size_t{width} * height, 0);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = &b[data + size_t{y} * bytes_per_line + x * bytes];
      uint32_t pixel = 0;
      for (size_t i = 0; i < bytes; ++i) {
        // With order 0 the bytes 33 22 11 (hex) get shifts 0, 8 and 16 and make 0x112233.
        const size_t shift = byte_order == 0 ? i * 8 : (bytes - 1 - i) * 8;  // 0 = LSBFirst
        pixel |= uint32_t{p[i]} << shift;
      }
      out->rgb[size_t{y} * width + x] = (channel(pixel, red) << 16) | (channel(pixel, green) << 8) |
                                        channel(pixel, blue);
    }
  }
  return true;
}

namespace {
template <typename F>
F symbol(void* library, const char* name) {
  return library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
}
}  // namespace

XInput::~XInput() {
  // XCloseDisplay lives in libX11, so the display is closed before the libraries are unloaded.
  if (display_) {
    auto close_display = symbol<int (*)(Display*)>(x11_, "XCloseDisplay");
    if (close_display) close_display(static_cast<Display*>(display_));
  }
  if (xtst_) dlclose(xtst_);
  if (x11_) dlclose(x11_);
}

bool XInput::open(const std::string& display) {
  x11_ = dlopen("libX11.so.6", RTLD_NOW);
  xtst_ = dlopen("libXtst.so.6", RTLD_NOW);
  auto open_display = symbol<Display* (*)(const char*)>(x11_, "XOpenDisplay");
  if (!open_display || !xtst_) return false;
  display_ = open_display(display.c_str());
  return display_ != nullptr;
}

bool XInput::tap_key(unsigned long keysym) {
  auto to_keycode = symbol<KeyCode (*)(Display*, KeySym)>(x11_, "XKeysymToKeycode");
  auto fake = symbol<int (*)(Display*, unsigned, Bool, unsigned long)>(xtst_, "XTestFakeKeyEvent");
  auto sync = symbol<int (*)(Display*, Bool)>(x11_, "XSync");
  if (!to_keycode || !fake || !sync || !display_) return false;
  Display* d = static_cast<Display*>(display_);
  const KeyCode code = to_keycode(d, keysym);
  // Keycode 0 means that no key on the server's keyboard gives this keysym.
  if (code == 0) return false;
  const bool ok = fake(d, code, True, 0) && fake(d, code, False, 0);
  // Xlib buffers requests; XSync sends them and waits until the server has processed them.
  sync(d, False);
  return ok;
}

bool XInput::minimum_size(unsigned long window, int* width, int* height) {
  auto get_hints = symbol<Status (*)(Display*, Window, XSizeHints*, long*)>(x11_, "XGetWMNormalHints");
  if (!get_hints || !display_) return false;
  XSizeHints hints;
  std::memset(&hints, 0, sizeof hints);
  long supplied = 0;
  // The hints may exist without a minimum size, hence the flag test; on false, width and height
  // stay unchanged.
  if (!get_hints(static_cast<Display*>(display_), window, &hints, &supplied) || !(hints.flags & PMinSize)) return false;
  *width = hints.min_width;
  *height = hints.min_height;
  return true;
}

bool XInput::close_window(unsigned long window) {
  auto intern = symbol<Atom (*)(Display*, const char*, Bool)>(x11_, "XInternAtom");
  auto send = symbol<Status (*)(Display*, Window, Bool, long, XEvent*)>(x11_, "XSendEvent");
  auto sync = symbol<int (*)(Display*, Bool)>(x11_, "XSync");
  if (!intern || !send || !sync || !display_) return false;
  Display* d = static_cast<Display*>(display_);
  XEvent e;
  std::memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = intern(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(intern(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // An empty event mask sends the message to the client that created the window. True means it was
  // sent, not that the window closed.
  const bool ok = send(d, window, False, NoEventMask, &e) != 0;
  sync(d, False);
  return ok;
}
