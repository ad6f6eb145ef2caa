#include "platform/host/keymap.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/dos/encoding.h"

namespace {

constexpr uint16_t extended(uint8_t scan) { return static_cast<uint16_t>(scan | 0x80); }

struct KeyCode {
  SDL_Keycode sdl;
  uint16_t code;
};

// Keys that never produce text input.
constexpr KeyCode kKeys[] = {
    {SDLK_BACKSPACE, 8},
    {SDLK_TAB, 9},
    {SDLK_RETURN, 13},
    {SDLK_KP_ENTER, 13},
    {SDLK_ESCAPE, 27},
    {SDLK_F1, extended(0x3B)},
    {SDLK_F2, extended(0x3C)},
    {SDLK_F3, extended(0x3D)},
    {SDLK_F4, extended(0x3E)},
    {SDLK_F5, extended(0x3F)},
    {SDLK_F6, extended(0x40)},
    {SDLK_F7, extended(0x41)},
    {SDLK_F8, extended(0x42)},
    {SDLK_F9, extended(0x43)},
    {SDLK_F10, extended(0x44)},
    {SDLK_HOME, extended(0x47)},
    {SDLK_UP, extended(0x48)},
    {SDLK_PAGEUP, extended(0x49)},
    {SDLK_LEFT, extended(0x4B)},
    {SDLK_RIGHT, extended(0x4D)},
    {SDLK_END, extended(0x4F)},
    {SDLK_DOWN, extended(0x50)},
    {SDLK_PAGEDOWN, extended(0x51)},
    {SDLK_INSERT, extended(0x52)},
    {SDLK_DELETE, extended(0x53)},
};

// The keypad without Num Lock moves the cursor like the grey keys; with Num Lock
// it types digits, which come as text input.
constexpr KeyCode kKeypad[] = {
    {SDLK_KP_7, extended(0x47)},      {SDLK_KP_8, extended(0x48)}, {SDLK_KP_9, extended(0x49)},
    {SDLK_KP_4, extended(0x4B)},      {SDLK_KP_6, extended(0x4D)}, {SDLK_KP_1, extended(0x4F)},
    {SDLK_KP_2, extended(0x50)},      {SDLK_KP_3, extended(0x51)}, {SDLK_KP_0, extended(0x52)},
    {SDLK_KP_PERIOD, extended(0x53)},
};

// Length of the UTF-8 sequence starting with lead, 0 for a stray byte.
size_t utf8_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

}  // namespace

uint16_t host_key_for_keydown(int32_t keycode, uint16_t mod) {
  for (const KeyCode& k : kKeys) {
    if (k.sdl == keycode) return k.code;
  }
  if (!(mod & KMOD_NUM)) {
    for (const KeyCode& k : kKeypad) {
      if (k.sdl == keycode) return k.code;
    }
  }
  // Ctrl+letter gives the control character, as on a PC keyboard; with Alt it is
  // no ASCII key at all.
  if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT) && keycode >= SDLK_a && keycode <= SDLK_z) {
    return static_cast<uint16_t>(keycode - SDLK_a + 1);
  }
  return 0;
}

size_t host_keys_for_text(const char* utf8, uint16_t* codes, size_t capacity, std::string* refused) {
  size_t stored = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p && stored < capacity) {
    size_t length = utf8_length(*p);
    if (length == 0) {
      ++p;
      continue;
    }
    size_t have = 1;
    while (have < length && (p[have] & 0xC0) == 0x80) ++have;
    if (have < length) {  // cut sequence: drop what there is
      p += have;
      continue;
    }
    if (length == 1) {
      if (*p >= 0x20 && *p < 0x7F) codes[stored++] = *p;
    } else {
      const std::string character(reinterpret_cast<const char*>(p), length);
      std::string gb;
      if (!utf8_to_gb2312(character, &gb) || gb.size() != 2) {
        if (refused) *refused = character;
        return 0;
      }
      const auto first = static_cast<unsigned char>(gb[0]);
      const auto second = static_cast<unsigned char>(gb[1]);
      codes[stored++] = static_cast<uint16_t>(first | (second << 8));
    }
    p += length;
  }
  return stored;
}

std::string host_refused_text_hint(const std::string& character) {
  // The code point, decoded from the sequence host_keys_for_text found whole.
  const auto* p = reinterpret_cast<const unsigned char*>(character.data());
  const size_t length = character.size();
  uint32_t code = length > 0 ? p[0] & (0xFF >> (length + 1)) : 0;
  for (size_t i = 1; i < length; ++i) code = (code << 6) | (p[i] & 0x3F);
  char point[16];
  std::snprintf(point, sizeof point, "U+%04X", static_cast<unsigned>(code));
  return reinterpret_cast<const char*>(u8"“") + character + reinterpret_cast<const char*>(u8"”(") + point +
         reinterpret_cast<const char*>(u8") 不在 GB2312 字符集中，表中存不下：没有输入");
}
