// The host: presents the emulated display (SDL2 window or nothing), records the
// run (animated GIF, PNG screenshots) and delivers operator keys from the window.
// It reads the display memory only when presenting; nothing keeps a screen copy
// between frames except the recorder's last frame for change detection.
//
// Recordings hold the display memory exactly; the text cursor is drawn only in
// the window. In the window F11 toggles fullscreen and F12 writes
// screenshot-NNNN.png into the screenshot folder; the system never sees either key.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct HostConfig {
  bool headless = true;
  int scale = 0;                  // window scale factor, 0 = pick one that fits the desktop
  std::string record_gif;         // animated GIF of the whole run; empty = none
  std::string final_png;          // PNG of the last screen; empty = none
  std::string screenshots_dir;    // one PNG per key read; empty = none
  std::string screenshot_folder;  // where F12 writes; empty = the current directory
  std::string window_title;       // UTF-8
  int desk_fd = -1;               // a desk in the browser: the web server's socket (headless)
};

// Opens the window (unless headless) and starts the recorders. Returns false, with
// a message on stderr, when a window was asked for and cannot be opened, or a
// recording cannot be created (the GIF file, the screenshots directory).
// Headless runs never touch the display system. A desk's socket delivers the
// keys and takes the frames, tones and printouts. The GIF's time starts at the first
// host_present.
bool host_start(const HostConfig& config);
// Presents the current display at time now_ms (called at every wait); records a GIF
// frame when the image changed, pumps window events.
void host_present(uint64_t now_ms);
// The system is about to receive key number n (0-based): writes key-NNNN.png when
// screenshots were asked for.
void host_key_delivered(uint32_t n);
// True once the user closed the window.
bool host_quit_requested();
// Flushes the recorders (the GIF's last frame gets its duration up to now_ms) and
// writes the final PNG, closes the window. False when a recording could not be written.
bool host_stop(uint64_t now_ms);

// Where the image's top-left pixel is on the desktop and the window's current
// scale factor; false in headless runs.
bool host_window_image_position(int* x, int* y, int* factor);

// Writes a palette-index image (indexes 0..15) as a 4-bit paletted PNG with the 16
// default colours. Returns false on failure.
bool host_write_png(const char* path, const uint8_t* indexes, int width, int height);
// Reads a PNG whose colours are all default palette colours back into palette
// indexes. Returns false when the file cannot be read or holds another colour.
bool host_read_png(const char* path, std::vector<uint8_t>* indexes, int* width, int* height);
