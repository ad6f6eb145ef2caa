// Key codes: ASCII as themselves, extended keys as scan code | 0x80, a GB2312
// character as first byte + second byte * 256.
#pragma once
#include <cstdint>

using KeyCode = uint16_t;

enum : KeyCode {
  // Control characters.
  kKeyBackspace = 8,
  kKeyTab = 9,
  kKeyEnter = 13,
  kKeyEsc = 27,
  // Function keys.
  kKeyF1 = 187,
  kKeyF2 = 188,
  kKeyF4 = 190,
  kKeyF5 = 191,
  // The cursor block.
  kKeyHome = 199,
  kKeyUp = 200,
  kKeyPgUp = 201,
  kKeyLeft = 203,
  kKeyRight = 205,
  kKeyEnd = 207,
  kKeyDown = 208,
  kKeyPgDn = 209,
  kKeyIns = 210,
  kKeyDel = 211,
};
