/*
 * Shows a palette-index image in an SDL window: each frame is copied, given its cursor, turned
 * into ARGB pixels, uploaded to a texture and drawn at a whole factor on black. The geometry and
 * cursor functions are plain arithmetic without SDL. Drawing and the desktop position query both
 * go through image_rect, so they agree on where the image lies. HostWindow::open creates window,
 * renderer and texture in that order, and the other methods use them without checking.
 */
#include "platform/host/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/vga/vga.h"

namespace {

// A text cell, and the rows of it the underline cursor takes.
constexpr int kCellWidth = 8, kCellHeight = 18;
constexpr int kUnderlineTop = 14, kUnderlineRows = 2;
// Room for the title bar and frame, which the usable area does not take off.
constexpr int kDecorationAllowance = 40;

// Measures display 0 only; when SDL cannot give its bounds, the image is shown unscaled.
int fitting_scale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  return host_fitting_scale(usable.w, usable.h);
}

SDL_Rect image_rect(int output_width, int output_height) {
  const ImagePlacement p = host_image_placement(output_width, output_height);
  return SDL_Rect{p.x, p.y, kVgaWidth * p.factor, kVgaHeight * p.factor};
}

}  // namespace

// A usable area of 1920 x 1040 gives 3 by width and (1040 - 40) / 480 = 2 by height, so the factor
// is 2.
int host_fitting_scale(int usable_width, int usable_height) {
  const int by_width = usable_width / kVgaWidth;
  const int by_height = (usable_height - kDecorationAllowance) / kVgaHeight;
  return std::max(1, std::min(by_width, by_height));
}

// An output of 1920 x 1080 gives factor 2, leaving margins of (1920 - 1280) / 2 = 320 and (1080 -
// 960) / 2 = 60.
ImagePlacement host_image_placement(int output_width, int output_height) {
  ImagePlacement p;
  p.factor = std::max(1, std::min(output_width / kVgaWidth, output_height / kVgaHeight));
  // A window smaller than the image (never at the minimum size) shows its top-left part.
  p.x = std::max(0, (output_width - kVgaWidth * p.factor) / 2);
  p.y = std::max(0, (output_height - kVgaHeight * p.factor) / 2);
  return p;
}

CursorOverlay host_cursor_overlay(uint8_t row, uint8_t column, uint8_t shape) {
  CursorOverlay c;
  // A hidden cursor keeps the default position, so two hidden cursors compare equal wherever they
  // stand.
  if (shape == 0) return c;
  c.visible = true;
  c.x = column * kCellWidth;
  c.y = row * kCellHeight;
  c.width = shape == 0x20 ? 2 * kCellWidth : kCellWidth;
  return c;
}

void host_draw_cursor(uint8_t* indexes, const CursorOverlay& cursor) {
  if (!cursor.visible) return;
  const int x0 = std::max(cursor.x, 0);
  // A two-column cursor in column 79 would span 632 to 648 and is cut at 640.
  const int x1 = std::min(cursor.x + cursor.width, kVgaWidth);
  for (int y = cursor.y + kUnderlineTop; y < cursor.y + kUnderlineTop + kUnderlineRows; ++y) {
    if (y < 0 || y >= kVgaHeight) continue;
    // Flipping the four index bits turns 7 into 8 and 15 into 0. Drawing twice at one place would
    // erase the cursor, so each frame needs a fresh copy of the image.
    for (int x = x0; x < x1; ++x) indexes[static_cast<size_t>(y) * kVgaWidth + x] ^= 0x0F;
  }
}

std::unique_ptr<HostWindow> HostWindow::open(const std::string& title_utf8, int scale) {
  std::unique_ptr<HostWindow> w(new HostWindow());
  w->scale_ = scale > 0 ? scale : fitting_scale();
  // Must come before the texture is created, since SDL reads the hint at that point.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest: square, sharp pixels
  w->window_ = SDL_CreateWindow(title_utf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                kVgaWidth * w->scale_, kVgaHeight * w->scale_, SDL_WINDOW_RESIZABLE);
  if (!w->window_) {
    std::fprintf(stderr, "storedoc: cannot open the window: %s\n", SDL_GetError());
    // An early return destroys the half-built object; the destructor skips the handles that are
    // still null.
    return nullptr;
  }
  SDL_SetWindowMinimumSize(w->window_, kVgaWidth, kVgaHeight);
  w->renderer_ = SDL_CreateRenderer(w->window_, -1, 0);
  if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!w->renderer_) {
    std::fprintf(stderr, "storedoc: cannot draw into the window: %s\n", SDL_GetError());
    return nullptr;
  }
  w->texture_ = SDL_CreateTexture(w->renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kVgaWidth,
                                  kVgaHeight);
  if (!w->texture_) {
    std::fprintf(stderr, "storedoc: cannot create the window's image: %s\n", SDL_GetError());
    return nullptr;
  }
  // present copies and converts exactly overlay_.size() entries, so both buffers keep this size.
  w->overlay_.assign(static_cast<size_t>(kVgaWidth) * kVgaHeight, 0);
  w->pixels_.assign(static_cast<size_t>(kVgaWidth) * kVgaHeight, 0);
  return w;
}

HostWindow::~HostWindow() {
  // Released in reverse order of creation, as the texture belongs to the renderer and the renderer
  // to the window.
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

// indexes must hold 640 * 480 bytes; the cursor goes into overlay_, so the caller's image is not
// changed.
void HostWindow::present(const uint8_t* indexes, const CursorOverlay& cursor) {
  if (!minimum_given_) {
    SDL_SetWindowMinimumSize(window_, kVgaWidth, kVgaHeight);
    minimum_given_ = true;
  }
  std::memcpy(overlay_.data(), indexes, overlay_.size());
  host_draw_cursor(overlay_.data(), cursor);
  uint32_t palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = 0xFF000000u | vga_palette_rgb(i);
  for (size_t i = 0; i < overlay_.size(); ++i) pixels_[i] = palette[overlay_[i] & 0x0F];
  SDL_UpdateTexture(texture_, nullptr, pixels_.data(), kVgaWidth * static_cast<int>(sizeof(uint32_t)));
  int ow = 0, oh = 0;
  // Asked for on each frame, so a resized window or full screen is followed without handling any
  // event here.
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  const SDL_Rect dest = image_rect(ow, oh);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
  SDL_RenderPresent(renderer_);
}

void HostWindow::set_title(const std::string& title_utf8) { SDL_SetWindowTitle(window_, title_utf8.c_str()); }

void HostWindow::toggle_fullscreen() {
  fullscreen_ = !fullscreen_;
  if (fullscreen_) {
    // Read before the switch, while the window still has the size to return to.
    SDL_GetWindowSize(window_, &windowed_width_, &windowed_height_);
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  SDL_SetWindowFullscreen(window_, 0);
  // Without a window manager nobody gives the window its size back, and SDL would
  // go on drawing for the whole screen: the size before is asked for again, and
  // the smallest size told once more.
  SDL_SetWindowSize(window_, windowed_width_, windowed_height_);
  minimum_given_ = false;
}

void HostWindow::hide() { SDL_HideWindow(window_); }

bool HostWindow::is_window(uint32_t window_id) const { return SDL_GetWindowID(window_) == window_id; }

// Image pixel (px, py) starts at desktop position x + px * factor, y + py * factor.
void HostWindow::image_on_screen(int* x, int* y, int* factor) const {
  int wx = 0, wy = 0, ow = 0, oh = 0;
  SDL_GetWindowPosition(window_, &wx, &wy);
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  const SDL_Rect dest = image_rect(ow, oh);
  *x = wx + dest.x;
  *y = wy + dest.y;
  *factor = dest.w / kVgaWidth;
}
