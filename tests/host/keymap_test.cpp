#include "platform/host/keymap.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

struct KeydownCase {
  SDL_Keycode sym;
  uint16_t mod;
  uint16_t code;
};

TEST(HostKeymap, KeysWithoutTextBecomeSystemCodes) {
  const KeydownCase cases[] = {
      {SDLK_BACKSPACE, 0, 8},
      {SDLK_TAB, 0, 9},
      {SDLK_RETURN, 0, 13},
      {SDLK_KP_ENTER, 0, 13},
      {SDLK_ESCAPE, 0, 27},
      {SDLK_F1, 0, 187},
      {SDLK_F2, 0, 188},
      {SDLK_F3, 0, 189},
      {SDLK_F4, 0, 190},
      {SDLK_F5, 0, 191},
      {SDLK_F9, 0, 195},
      {SDLK_F10, 0, 196},
      {SDLK_HOME, 0, 199},
      {SDLK_UP, 0, 200},
      {SDLK_PAGEUP, 0, 201},
      {SDLK_LEFT, 0, 203},
      {SDLK_RIGHT, 0, 205},
      {SDLK_END, 0, 207},
      {SDLK_DOWN, 0, 208},
      {SDLK_PAGEDOWN, 0, 209},
      {SDLK_INSERT, 0, 210},
      {SDLK_DELETE, 0, 211},
      {SDLK_KP_8, 0, 200},
      {SDLK_KP_3, 0, 209},
      {SDLK_KP_PERIOD, 0, 211},
      {SDLK_a, KMOD_LCTRL, 1},
      {SDLK_z, KMOD_RCTRL, 26},
      // The host's own keys and keys that arrive as text are not delivered here.
      {SDLK_F11, 0, 0},
      {SDLK_F12, 0, 0},
      {SDLK_a, 0, 0},
      {SDLK_1, 0, 0},
      {SDLK_SPACE, 0, 0},
      {SDLK_KP_8, KMOD_NUM, 0},
      {SDLK_a, KMOD_LCTRL | KMOD_LALT, 0},
      {SDLK_LSHIFT, 0, 0},
  };
  for (const KeydownCase& c : cases) {
    EXPECT_EQ(host_key_for_keydown(c.sym, c.mod), c.code) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
  }
}

// u8 literals stay UTF-8 (plain literals are GB2312 in this build), whatever type
// the compiler gives them.
template <typename Char>
const char* utf8(const Char* text) {
  return reinterpret_cast<const char*>(text);
}

struct TextCase {
  const char* text;
  std::vector<uint16_t> codes;
  const char* refused = "";
};

TEST(HostKeymap, TextInputBecomesAsciiOrGb2312Codes) {
  const TextCase cases[] = {
      {utf8(u8"a"), {'a'}},
      {utf8(u8"Z9 ;"), {'Z', '9', ' ', ';'}},
      {utf8(u8"入"), {0xEBC8}},            // GB2312 C8 EB: first byte low, second byte high
      {utf8(u8"库存"), {0xE2BF, 0xE6B4}},  // BF E2, B4 E6
      {utf8(u8"a入b"), {'a', 0xEBC8, 'b'}},
      {utf8(u8"a\xC3"), {'a'}},  // a cut sequence is dropped
      {utf8(u8"\x80x"), {'x'}},  // a stray continuation byte is skipped
      // A character without a GB2312 form refuses the whole piece of text.
      {utf8(u8"😀"), {}, utf8(u8"😀")},
      {utf8(u8"ß入"), {}, utf8(u8"ß")},
      {utf8(u8"张喆堃公司"), {}, utf8(u8"喆")},
  };
  for (const TextCase& c : cases) {
    uint16_t out[16] = {};
    std::string refused;
    const size_t n = host_keys_for_text(c.text, out, 16, &refused);
    EXPECT_EQ(std::vector<uint16_t>(out, out + n), c.codes) << c.text;
    EXPECT_EQ(refused, c.refused) << c.text;
  }
}

TEST(HostKeymap, RefusalHintNamesTheCharacterAndItsCodePoint) {
  const struct {
    const char* character;
    const char* point;
  } cases[] = {{utf8(u8"喆"), "U+5586"}, {utf8(u8"ß"), "U+00DF"}, {utf8(u8"😀"), "U+1F600"}};
  for (const auto& c : cases) {
    const std::string hint = host_refused_text_hint(c.character);
    EXPECT_NE(hint.find(std::string(utf8(u8"“")) + c.character + utf8(u8"”")), std::string::npos) << hint;
    EXPECT_NE(hint.find(c.point), std::string::npos) << hint;
    EXPECT_NE(hint.find("GB2312"), std::string::npos) << hint;
  }
}

TEST(HostKeymap, TextInputStopsAtCapacity) {
  uint16_t out[2] = {};
  ASSERT_EQ(host_keys_for_text("abc", out, 2), 2u);
  EXPECT_EQ(out[0], 'a');
  EXPECT_EQ(out[1], 'b');
}

}  // namespace
