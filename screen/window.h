// Windows: framed rectangles that save the screen they cover in the save pool
// and give it back when closed. Content coordinates start 8 pixels inside the
// top-left corner.
#pragma once
#include <cstdint>

enum FrameKind : uint8_t { kFramePlain = 0, kFrameRaised = 1, kFrameSunken = 2, kFrameRidge = 3 };

// A window's style: its frame kind with the flags.
enum WindowStyle : uint8_t {
  kWindowShadow = 0x80,  // drop shadow, 8 pixels right and 16 down
  kWindowNoSave = 0x08,  // closing repaints a raised grey panel
  // The styles in use.
  kWindowBox = kWindowShadow | kFrameRaised,    // prompts, message and error boxes
  kWindowList = kWindowShadow | kFrameRidge,    // menus, lists, questions, the caption box
  kWindowPanel = kWindowNoSave | kFrameRaised,  // exactly over a panel of the desktop
  kWindowSunken = kFrameSunken,
};

struct Window {
  uint8_t style;
  int16_t open;
  int16_t x;
  int16_t y;
  int16_t width;
  int16_t height;
  int16_t colour;
  uint16_t saved;  // data offset of the save-pool block, 0 = none
};

// A closed window record; the window is not drawn.
Window window_make(int16_t x, int16_t y, int16_t width, int16_t height, int16_t colour, uint8_t style);
Window* window_create(int16_t x, int16_t y, int16_t width, int16_t height, int16_t colour, uint8_t style);
void window_destroy(Window* w);
// 0 when open afterwards, -1 when the pool has no room (nothing drawn, stays closed).
int window_open(Window* w);
void window_close(Window* w);

void window_text(const Window* w, int16_t x, int16_t y, const char* text, uint8_t colour);
void window_text_opaque(const Window* w, int16_t x, int16_t y, const char* text, uint8_t fg, uint8_t bg);
void window_text_field(const Window* w, int16_t x, int16_t y, const char* text, uint8_t fg, uint8_t bg, uint16_t cells);
// Draws even into a closed window.
void window_fill(const Window* w, int16_t x, int16_t y, int16_t width, int16_t height, uint8_t colour, uint8_t op);

void draw_frame(uint8_t kind, int16_t x, int16_t y, int16_t width, int16_t height, uint8_t colour);

// Pool bytes the window needs to save what it covers.
uint32_t window_save_size(const Window* w);

// Owns a created window for one scope: destroyed (and so closed) on every return path.
class ScopedWindow {
 public:
  ScopedWindow(int16_t x, int16_t y, int16_t width, int16_t height, int16_t colour, uint8_t style)
      : w_(window_create(x, y, width, height, colour, style)) {}
  ~ScopedWindow() { window_destroy(w_); }
  ScopedWindow(const ScopedWindow&) = delete;
  ScopedWindow& operator=(const ScopedWindow&) = delete;
  Window* get() const { return w_; }
  int open() { return w_ ? window_open(w_) : -1; }

 private:
  Window* w_;
};
