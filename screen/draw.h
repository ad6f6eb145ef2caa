// Drawing primitives: they write the display memory through the graphics
// controller, as the planar 16-colour mode wants, and leave the controller in
// write mode 0, bit mask 0xFF, no set/reset, function replace.
#pragma once
#include <cstdint>

void draw_char(uint16_t x, uint16_t y, char c, uint8_t colour);
void draw_char_opaque(uint16_t x, uint16_t y, char c, uint8_t fg, uint8_t bg);
void draw_hanzi(uint16_t x, uint16_t y, uint16_t code, uint8_t colour);
void draw_hanzi_opaque(uint16_t x, uint16_t y, uint16_t code, uint8_t fg, uint8_t bg);
void draw_text(uint16_t x, uint16_t y, const char* text, uint8_t colour);
void draw_text_opaque(uint16_t x, uint16_t y, const char* text, uint8_t fg, uint8_t bg);
void draw_text_field(uint16_t x, uint16_t y, const char* text, uint8_t fg, uint8_t bg, uint16_t cells);
void draw_text_right(uint16_t x, uint16_t y, const char* text, uint8_t fg, uint8_t bg, uint16_t cells);

void draw_hline(uint16_t x, uint16_t y, uint16_t length, uint8_t colour);
void fill_rect(uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint8_t colour);
// op: 0 replace, 1 AND, 2 OR, 3 XOR (only the two low bits count).
void fill_rect_op(uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint8_t colour, uint8_t op);
// Checkerboard lines: colour where x + y is odd, the shade where it is even
// (shade 0 black, 1 dark grey, 2 light grey, 3 white).
void draw_dither_hline(uint16_t x, uint16_t y, uint16_t length, uint8_t colour, uint8_t shade);
void draw_dither_vline(uint16_t x, uint16_t y, uint16_t length, uint8_t colour, uint8_t shade);

// True when text[i] and text[i + 1] form one double-byte character.
inline bool is_double_byte(const char* text) {
  return (static_cast<unsigned char>(text[0]) & 0x80) && (static_cast<unsigned char>(text[1]) & 0x80);
}
// The 16-bit code of the double-byte character at text (low byte = first byte).
inline uint16_t double_byte_code(const char* text) {
  return static_cast<uint16_t>(static_cast<unsigned char>(text[0]) | (static_cast<unsigned char>(text[1]) << 8));
}
