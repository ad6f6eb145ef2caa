/*
 * Draws text, lines and filled areas straight into planar display memory. Text calls walk the
 * string, taking one 8-pixel cell for a single byte and two for a double-byte character, and end
 * in draw_glyph; rectangles are stacks of draw_hline. Lines are cut into display bytes with a mask
 * of the pixels touched. The graphics controller's registers are shared state, so each routine
 * that changes them puts them back before it returns, and the next one relies on that.
 */
#include "screen/draw.h"

#include "screen/colours.h"
#include "screen/gc.h"
#include "screen/glyphs.h"

namespace {

constexpr uint16_t kRowBytes = 80;

uint16_t byte_offset(uint16_t x, uint16_t y) { return static_cast<uint16_t>(y * kRowBytes + x / 8); }

// The common glyph loop; glyph rows are 1 or 2 bytes wide, written into 2
// or 3 display bytes. An opaque glyph paints each row of its cell in the
// background first.
void draw_glyph(uint16_t x, uint16_t y, const uint8_t* glyph, int row_bytes, bool opaque, uint8_t fg, uint8_t bg) {
  const int shift = x % 8;
  const int span = row_bytes + 1;
  // The extra byte gives room for a glyph that starts inside a display byte. At x = 11 the shift
  // is 3, and an 8-pixel row 0xFF becomes 0xFF00 >> 3 = 0x1FE0, spread over two bytes.
  const int spare = 8 * span - 8 * row_bytes;  // bits to the right of the glyph row
  const uint32_t full = row_bytes == 1 ? 0xFFu : 0xFFFFu;
  uint32_t ink[16];
  for (int row = 0; row < 16; ++row) {
    const uint32_t bits = row_bytes == 1 ? glyph[row]
                                         : static_cast<uint32_t>((glyph[2 * row] << 8) | glyph[2 * row + 1]);
    ink[row] = (bits << spare) >> shift;
  }
  gc_set(kGcMode, 2);
  vga_cell_rows(byte_offset(x, y), span, 16, kRowBytes, (full << spare) >> shift, ink, opaque, fg, bg);
  gc_set(kGcBitMask, 0xFF);
  gc_set(kGcMode, 0);
}

void draw_blank_cell(uint16_t x, uint16_t y, uint8_t fg, uint8_t bg) { draw_char_opaque(x, y, ' ', fg, bg); }

// Bit 0 adds 8 and bit 1 adds 7, so shade 3 is 15, white.
uint8_t shade_colour(uint8_t shade) { return static_cast<uint8_t>(((shade & 1) ? 8 : 0) + ((shade & 2) ? 7 : 0)); }

// The span of a horizontal line: clipped at the right edge; false when nothing is drawn.
bool clip_hline(uint16_t x, uint16_t y, uint16_t* length) {
  if (x >= kVgaWidth || y >= kVgaHeight || *length == 0) return false;
  // On a width of 640, x = 630 and length 20 leave 10 pixels.
  if (static_cast<uint32_t>(x) + *length >= kVgaWidth) *length = static_cast<uint16_t>(kVgaWidth - x);
  return true;
}

// Calls emit(offset, mask) for every display byte the line touches.
template <typename Emit>
void for_each_span_byte(uint16_t x, uint16_t y, uint16_t length, Emit emit) {
  uint16_t offset = byte_offset(x, y);
  uint32_t remaining = length;
  int lead = x % 8;
  if (lead != 0) {
    uint8_t mask = static_cast<uint8_t>(0xFF >> lead);
    uint32_t in_byte = 8 - lead;
    if (remaining < in_byte) {
      // The line ends inside its first byte, so the bits to its right are cleared too: x = 2 and
      // length 3 turn 0x3F into 0x38, pixels 2 to 4.
      mask = static_cast<uint8_t>(mask & (0xFF << (in_byte - remaining)));
      in_byte = remaining;
    }
    emit(offset, mask);
    remaining -= in_byte;
    ++offset;
  }
  while (remaining >= 8) {
    emit(offset, 0xFF);
    remaining -= 8;
    ++offset;
  }
  if (remaining > 0) emit(offset, static_cast<uint8_t>(0xFF << (8 - remaining)));
}

}  // namespace

void draw_char(uint16_t x, uint16_t y, char c, uint8_t colour) {
  draw_glyph(x, y, ascii_glyph(c), 1, false, colour, kBlack);
}

void draw_char_opaque(uint16_t x, uint16_t y, char c, uint8_t fg, uint8_t bg) {
  draw_glyph(x, y, ascii_glyph(c), 1, true, fg, bg);
}

void draw_hanzi(uint16_t x, uint16_t y, uint16_t code, uint8_t colour) {
  draw_glyph(x, y, hanzi_glyph(code), 2, false, colour, kBlack);
}

void draw_hanzi_opaque(uint16_t x, uint16_t y, uint16_t code, uint8_t fg, uint8_t bg) {
  draw_glyph(x, y, hanzi_glyph(code), 2, true, fg, bg);
}

void draw_text(uint16_t x, uint16_t y, const char* text, uint8_t colour) {
  for (const char* p = text; *p;) {
    if (is_double_byte(p)) {
      draw_hanzi(x, y, double_byte_code(p), colour);
      x = static_cast<uint16_t>(x + 16);
      p += 2;
    } else {
      draw_char(x, y, *p, colour);
      x = static_cast<uint16_t>(x + 8);
      ++p;
    }
  }
}

void draw_text_opaque(uint16_t x, uint16_t y, const char* text, uint8_t fg, uint8_t bg) {
  for (const char* p = text; *p;) {
    if (is_double_byte(p)) {
      draw_hanzi_opaque(x, y, double_byte_code(p), fg, bg);
      x = static_cast<uint16_t>(x + 16);
      p += 2;
    } else {
      draw_char_opaque(x, y, *p, fg, bg);
      x = static_cast<uint16_t>(x + 8);
      ++p;
    }
  }
}

void draw_text_field(uint16_t x, uint16_t y, const char* text, uint8_t fg, uint8_t bg, uint16_t cells) {
  int n = cells;
  const char* p = text;
  while (*p && n != 0) {
    if (is_double_byte(p)) {
      if (n < 2) break;
      draw_hanzi_opaque(x, y, double_byte_code(p), fg, bg);
      x = static_cast<uint16_t>(x + 16);
      p += 2;
      n -= 2;
      if (n == 1) break;  // a single cell is left blank, even before a single byte
    } else {
      draw_char_opaque(x, y, *p, fg, bg);
      x = static_cast<uint16_t>(x + 8);
      ++p;
      --n;
    }
  }
  // Blanks fill what is left, so the field covers its full width and wipes longer text drawn there
  // before.
  for (; n > 0; --n) {
    draw_blank_cell(x, y, fg, bg);
    x = static_cast<uint16_t>(x + 8);
  }
}

void draw_text_right(uint16_t x, uint16_t y, const char* text, uint8_t fg, uint8_t bg, uint16_t cells) {
  int length = 0;
  while (text[length]) ++length;
  int n = cells;
  // Short text is pushed right by blanks: 5 bytes in 8 cells start 24 pixels in.
  if (length < n) {
    for (int i = 0; i < n - length; ++i) {
      draw_blank_cell(x, y, fg, bg);
      x = static_cast<uint16_t>(x + 8);
    }
    draw_text_opaque(x, y, text, fg, bg);
    return;
  }
  const char* p = text;
  // Text that fills or exceeds the field keeps its beginning and loses its end. No check for the
  // NUL is needed, because there are at least as many bytes as cells and each byte uses one cell.
  while (n > 0) {
    if (is_double_byte(p)) {
      if (n < 2) {
        draw_blank_cell(x, y, fg, bg);
        break;
      }
      draw_hanzi_opaque(x, y, double_byte_code(p), fg, bg);
      x = static_cast<uint16_t>(x + 16);
      p += 2;
      n -= 2;
    } else {
      draw_char_opaque(x, y, *p, fg, bg);
      x = static_cast<uint16_t>(x + 8);
      ++p;
      --n;
    }
  }
}

void draw_hline(uint16_t x, uint16_t y, uint16_t length, uint8_t colour) {
  if (!clip_hline(x, y, &length)) return;
  // With set/reset enabled on all four planes the colour comes from the register, not from the
  // byte written, and the bit mask alone picks the pixels.
  gc_set(kGcSetReset, colour);
  gc_set(kGcEnableSetReset, 0x0F);
  // The whole bytes of a run go to the adapter together.
  uint16_t run_start = 0;
  uint32_t run = 0;
  auto flush = [&] {
    if (run == 0) return;
    gc_set(kGcBitMask, 0xFF);
    vga_fill_bytes(run_start, run, 0xFF);
    run = 0;
  };
  for_each_span_byte(x, y, length, [&](uint16_t offset, uint8_t mask) {
    if (mask == 0xFF) {
      if (run == 0) run_start = offset;
      ++run;
      return;
    }
    // The pending run must go out before the mask changes, as it needs all eight bits of each
    // byte.
    flush();
    gc_set(kGcBitMask, mask);
    gc_latch_write(offset, 0xFF);
  });
  flush();
  gc_set(kGcBitMask, 0xFF);
  gc_set(kGcEnableSetReset, 0);
}

void fill_rect(uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint8_t colour) {
  // Rows below the screen are dropped one by one by the clipping in draw_hline.
  for (uint32_t row = 0; row < height; ++row) draw_hline(x, static_cast<uint16_t>(y + row), width, colour);
}

void fill_rect_op(uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint8_t colour, uint8_t op) {
  // The function sits in bits 3 and 4 of the register, so XOR, 3, is written as 24. draw_hline
  // leaves this register alone, so the choice holds for the whole rectangle.
  gc_set(kGcFunction, static_cast<uint8_t>((op & 3) * 8));
  fill_rect(x, y, width, height, colour);
  gc_set(kGcFunction, 0);
}

void draw_dither_hline(uint16_t x, uint16_t y, uint16_t length, uint8_t colour, uint8_t shade) {
  if (!clip_hline(x, y, &length)) return;
  // Bit 7 is the leftmost pixel, with an even x, so 0xAA picks even columns on odd rows and 0x55
  // odd columns on even rows. Eight pixels are a whole number of periods, so one pattern serves
  // every byte.
  uint8_t pattern = (y & 1) ? 0xAA : 0x55;
  uint8_t other = shade_colour(shade);
  gc_set(kGcMode, 2);
  for_each_span_byte(x, y, length, [&](uint16_t offset, uint8_t span) {
    gc_set(kGcBitMask, static_cast<uint8_t>(pattern & span));
    gc_latch_write(offset, colour);
    // The second write fills the other pixels of the span; masking with span in both leaves pixels
    // outside the line untouched.
    gc_set(kGcBitMask, static_cast<uint8_t>(~pattern & span));
    gc_latch_write(offset, other);
  });
  gc_set(kGcMode, 0);
  gc_set(kGcBitMask, 0xFF);
}

void draw_dither_vline(uint16_t x, uint16_t y, uint16_t length, uint8_t colour, uint8_t shade) {
  if (x >= kVgaWidth || y >= kVgaHeight) return;
  if (static_cast<uint32_t>(y) + length > kVgaHeight) length = static_cast<uint16_t>(kVgaHeight - y);
  uint8_t other = shade_colour(shade);
  gc_set(kGcMode, 2);
  // A column stays on the same bit in every row, so the mask is set once and only the offset
  // moves, 80 bytes a row.
  gc_set(kGcBitMask, static_cast<uint8_t>(0x80 >> (x % 8)));
  bool line_colour = ((x ^ y) & 1) != 0;
  uint16_t offset = byte_offset(x, y);
  for (uint32_t i = 0; i < length; ++i) {
    gc_latch_write(offset, line_colour ? colour : other);
    line_colour = !line_colour;
    offset = static_cast<uint16_t>(offset + kRowBytes);
  }
  gc_set(kGcMode, 0);
  gc_set(kGcBitMask, 0xFF);
}
