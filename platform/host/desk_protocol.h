// What the program and the web server say to each other over a desk's socket.
// Every message is a type byte, a 32-bit little-endian payload length and the
// payload. The web server hands the program's messages to the page as they are,
// without the length, one WebSocket message each.
#pragma once
#include <cstddef>
#include <cstdint>

enum DeskMessage : uint8_t {
  // Program to page.
  kDeskFrame = 'F',     // x, y, width, height (16 bits each), then the rectangle's
                        // palette indexes, row by row, zlib-compressed
  kDeskCursor = 'C',    // x, y, width (16 bits each), visible (1 byte)
  kDeskTone = 'B',      // frequency in Hz (32 bits); 0 = silent
  kDeskPrintout = 'P',  // the printer bytes of one printout
  kDeskHint = 'H',      // UTF-8 text for the page's status line (a refused character)
  // Page to program.
  kDeskKey = 'K',          // one key code (16 bits)
  kDeskText = 'T',         // UTF-8 text typed through an input method
  kDeskWholeScreen = 'S',  // the page lost its screen: send all of it again
};

constexpr size_t kDeskHeaderSize = 5;
// No message of either side is larger: a whole compressed screen is far smaller,
// and a printout past it is cut.
constexpr uint32_t kDeskMaxPayload = 8u << 20;

inline void desk_put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void desk_put32(uint8_t* p, uint32_t v) {
  desk_put16(p, v & 0xFFFF);
  desk_put16(p + 2, v >> 16);
}
inline uint32_t desk_get16(const uint8_t* p) { return p[0] | (p[1] << 8); }
inline uint32_t desk_get32(const uint8_t* p) { return desk_get16(p) | (desk_get16(p + 2) << 16); }
