// The desktop window: the 640 x 480 image scaled by a whole factor (square pixels),
// centred on black when the window or the screen is larger, with the text cursor
// drawn over the presented image only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

// The cursor as the video service keeps it, in pixels of the 640 x 480 image.
struct CursorOverlay {
  bool visible = false;
  int x = 0;
  int y = 0;
  int width = 0;
  bool operator==(const CursorOverlay&) const = default;
};

// The cursor of the video service: row of 18 pixels, column of 8; shape start byte
// 0 hides it, 0x20 makes it two columns wide, anything else one.
CursorOverlay host_cursor_overlay(uint8_t row, uint8_t column, uint8_t shape);
// Draws an underline cursor into a copy of the image (rows 14 and 15 of its cell,
// each pixel's colour inverted so it shows on any background), clipped to the image.
void host_draw_cursor(uint8_t* indexes, const CursorOverlay& cursor);

// The largest whole scale factor at which a window with its title bar fits the
// desktop's usable area; at least 1.
int host_fitting_scale(int usable_width, int usable_height);
// Where the image goes in an output (window or screen) of the given size: the
// largest whole factor that fits, centred; black around it.
struct ImagePlacement {
  int x = 0;
  int y = 0;
  int factor = 1;
  bool operator==(const ImagePlacement&) const = default;
};
ImagePlacement host_image_placement(int output_width, int output_height);

class HostWindow {
 public:
  // Video must be initialised. scale 0 picks the largest factor that fits the
  // desktop's usable area.
  static std::unique_ptr<HostWindow> open(const std::string& title_utf8, int scale);
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  // Shows the image (palette indexes) with the cursor over it.
  void present(const uint8_t* indexes, const CursorOverlay& cursor);
  void toggle_fullscreen();
  void set_title(const std::string& title_utf8);
  void hide();
  bool is_window(uint32_t window_id) const;
  int scale() const { return scale_; }
  // Where the image's top-left pixel is on the desktop and how large one pixel is.
  void image_on_screen(int* x, int* y, int* factor) const;

 private:
  HostWindow() = default;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int scale_ = 1;
  bool fullscreen_ = false;
  // Told to the window manager once the window is up (earlier it is lost).
  bool minimum_given_ = false;
  int windowed_width_ = 0;
  int windowed_height_ = 0;
  std::vector<uint8_t> overlay_;
  std::vector<uint32_t> pixels_;
};
