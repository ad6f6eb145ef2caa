/*
 * Opens, draws and closes framed windows over a screen that has no other copy of what they cover.
 * window_open copies the covered rectangle, shadow included, to a pool block before it draws the
 * frame; window_close copies it back and frees the block. Both work out the rectangle from the
 * record, so position, size and style must stay unchanged while the window is open. Overlapping
 * windows have to close in reverse order, or an older picture lands on a newer one. Windows with
 * kWindowNoSave use no block and are painted over instead.
 */
#include "screen/window.h"

#include <new>

#include "screen/colours.h"
#include "screen/draw.h"
#include "screen/gc.h"
#include "screen/save_pool.h"

namespace {

struct Area {
  uint16_t x, y, width, height;
};

Area save_area(const Window* w) {
  bool shadow = (w->style & kWindowShadow) != 0;
  return Area{static_cast<uint16_t>(w->x), static_cast<uint16_t>(w->y),
              static_cast<uint16_t>(w->width + (shadow ? 8 : 0)), static_cast<uint16_t>(w->height + (shadow ? 16 : 0))};
}

// Copies a screen rectangle to or from a pool block in write mode 1, where a
// read loads all four latches and a write stores them: one byte move per column
// moves all four planes.
void copy_area(const Area& a, uint16_t block, bool to_screen) {
  if (a.x >= kVgaWidth || a.y >= kVgaHeight) return;
  uint32_t first = a.x / 8;
  // Whole bytes are copied, eight pixels each: x = 12 and width = 20 give first = 1 and last = 39
  // / 8 = 4, three bytes a row.
  uint32_t last = (static_cast<uint32_t>(a.x) + a.width + 7) / 8;  // one past
  if (last > 80) last = 80;
  uint32_t rows = a.height;
  if (a.y + rows > kVgaHeight) rows = kVgaHeight - a.y;
  // The mode changes only after the early return above, and goes back to 0 below because mode 1
  // ignores the data of ordinary writes.
  gc_set(kGcMode, 1);
  uint16_t cursor = block;
  for (uint32_t r = 0; r < rows; ++r) {
    const uint16_t screen = static_cast<uint16_t>((a.y + r) * 80 + first);
    // vga_copy_bytes takes the source offset first, then the destination.
    if (to_screen)
      vga_copy_bytes(cursor, screen, last - first);
    else
      vga_copy_bytes(screen, cursor, last - first);
    cursor = static_cast<uint16_t>(cursor + (last - first));
  }
  gc_set(kGcMode, 0);
}

// Frame shades by kind for the passes k = 0..3: top, right, bottom, left.
void frame_shades(uint8_t kind, int k, uint8_t s[4]) {
  switch (kind) {
    case kFrameRaised:
      s[0] = 3;
      s[1] = 1;
      s[2] = 0;
      s[3] = 2;
      break;
    // Each sunken shade is 3 minus the raised one, which swaps the lit and the dark sides.
    case kFrameSunken:
      s[0] = 0;
      s[1] = 2;
      s[2] = 3;
      s[3] = 1;
      break;
    default:
      // The ridge changes from ring to ring: top and left run 0 to 3 while right and bottom run 3
      // to 0.
      s[0] = static_cast<uint8_t>(k);
      s[1] = static_cast<uint8_t>(3 - k);
      s[2] = static_cast<uint8_t>(3 - k);
      s[3] = static_cast<uint8_t>(k);
      break;
  }
}

uint16_t u16(int v) { return static_cast<uint16_t>(v); }

}  // namespace

Window window_make(int16_t x, int16_t y, int16_t width, int16_t height, int16_t colour, uint8_t style) {
  return Window{style, 0, x, y, width, height, colour, 0};
}

Window* window_create(int16_t x, int16_t y, int16_t width, int16_t height, int16_t colour, uint8_t style) {
  Window* w = new (std::nothrow) Window;
  if (w) *w = window_make(x, y, width, height, colour, style);
  return w;
}

void window_destroy(Window* w) {
  if (!w) return;
  window_close(w);
  delete w;
}

// Not clipped to the screen as copy_area is, so the block may be larger than the bytes used. A 272
// x 144 window at x = 8 with a shadow needs 35 * 160 = 5600.
uint32_t window_save_size(const Window* w) {
  Area a = save_area(w);
  return ((static_cast<uint32_t>(a.x) + a.width + 7) / 8 - a.x / 8) * a.height;
}

int window_open(Window* w) {
  if (w->open) return 0;
  if (!(w->style & kWindowNoSave)) {
    uint32_t size = window_save_size(w);
    // A size beyond 16 bits counts as no room, since pool_alloc could not be given it whole.
    uint16_t block = size > 0 && size <= 0xFFFF ? pool_alloc(static_cast<uint16_t>(size)) : 0;
    if (!block) return -1;
    w->saved = block;
    copy_area(save_area(w), block, false);
  }
  // The mask drops the shadow and no-save bits: kWindowList, 0x83, gives kind 3.
  uint8_t kind = w->style & 0x77;
  if (kind >= 4) kind = kFramePlain;
  draw_frame(kind, w->x, w->y, w->width, w->height, static_cast<uint8_t>(w->colour));
  if (w->style & kWindowShadow) {
    // The right strip starts 16 down and the bottom one 8 in; the bottom strip also covers the
    // corner where they meet.
    fill_rect(u16(w->x + w->width), u16(w->y + 16), 8, u16(w->height - 16), kBlack);
    fill_rect(u16(w->x + 8), u16(w->y + w->height), u16(w->width), 16, kBlack);
  }
  w->open = 1;
  return 0;
}

void window_close(Window* w) {
  // A second close ends here, so the block is not freed twice.
  if (!w || !w->open) return;
  if (w->style & kWindowNoSave) {
    draw_frame(kFrameRaised, w->x, w->y, w->width, w->height, kLightGrey);
  } else {
    copy_area(save_area(w), w->saved, true);
    pool_free(w->saved);
    w->saved = 0;
  }
  w->open = 0;
}

void window_text(const Window* w, int16_t x, int16_t y, const char* text, uint8_t colour) {
  if (w && w->open) draw_text(u16(w->x + 8 + x), u16(w->y + 8 + y), text, colour);
}

void window_text_opaque(const Window* w, int16_t x, int16_t y, const char* text, uint8_t fg, uint8_t bg) {
  if (w && w->open) draw_text_opaque(u16(w->x + 8 + x), u16(w->y + 8 + y), text, fg, bg);
}

void window_text_field(const Window* w, int16_t x, int16_t y, const char* text, uint8_t fg, uint8_t bg,
                       uint16_t cells) {
  if (w && w->open) draw_text_field(u16(w->x + 8 + x), u16(w->y + 8 + y), text, fg, bg, cells);
}

void window_fill(const Window* w, int16_t x, int16_t y, int16_t width, int16_t height, uint8_t colour, uint8_t op) {
  if (w) fill_rect_op(u16(w->x + 8 + x), u16(w->y + 8 + y), u16(width), u16(height), colour, op);
}

void draw_frame(uint8_t kind, int16_t x, int16_t y, int16_t width, int16_t height, uint8_t colour) {
  if (kind == kFramePlain || kind > kFrameRidge) {
    fill_rect(u16(x), u16(y), u16(width), u16(height), colour);
    return;
  }
  // The inside leaves a border of four pixels, drawn as one-pixel rings from the inside out: k = 0
  // lies 3 pixels in, k = 3 on the edge itself.
  fill_rect(u16(x + 4), u16(y + 4), u16(width - 8), u16(height - 8), colour);
  for (int k = 0; k < 4; ++k) {
    uint8_t s[4];
    frame_shades(kind, k, s);
    draw_dither_hline(u16(x + 3 - k), u16(y + 3 - k), u16(width - 6 + 2 * k), colour, s[0]);
    draw_dither_vline(u16(x + width - 4 + k), u16(y + 3 - k), u16(height - 6 + 2 * k), colour, s[1]);
    draw_dither_hline(u16(x + 3 - k), u16(y + height - 4 + k), u16(width - 6 + 2 * k), colour, s[2]);
    draw_dither_vline(u16(x + 3 - k), u16(y + 3 - k), u16(height - 6 + 2 * k), colour, s[3]);
  }
}
