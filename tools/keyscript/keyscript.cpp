#include "tools/keyscript/keyscript.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "platform/dos/encoding.h"

namespace {

// One table serves both directions, so a name added here is at once accepted by the parser and
// printed by key_name. Two names with one code would both parse, but only the first in map order
// would be printed.
const std::map<std::string, uint16_t>& named_keys() {
  static const std::map<std::string, uint16_t> keys = {
      {"Backspace", 8}, {"Tab", 9},    {"Enter", 13}, {"Esc", 27},   {"Space", 32}, {"F1", 187},    {"F2", 188},
      {"F3", 189},      {"F4", 190},   {"F5", 191},   {"F6", 192},   {"F7", 193},   {"F8", 194},    {"F9", 195},
      {"F10", 196},     {"Home", 199}, {"Up", 200},   {"PgUp", 201}, {"Left", 203}, {"Right", 205}, {"End", 207},
      {"Down", 208},    {"PgDn", 209}, {"Ins", 210},  {"Del", 211},
  };
  return keys;
}

// Appends one key, low byte first. Code 0x000D gives 0D 00, while 0x0A41 gives 41 0A 0A, three
// bytes.
bool emit_key(uint16_t code, std::vector<uint8_t>* out, std::string* why) {
  uint8_t lo = static_cast<uint8_t>(code & 0xFF), hi = static_cast<uint8_t>(code >> 8);
  // A reader takes 0x9E at the start of a key as a caption, so such a code cannot be written as a
  // key at all.
  if (lo == 0x9E) {
    *why = "a key with low byte 0x9E would start a caption";
    return false;
  }
  out->push_back(lo);
  if (hi == 0x0A) out->push_back(0x0A);  // a line feed in the high byte is escaped by another
  out->push_back(hi);
  return true;
}

// GB2312 text as keys: a double-byte character is first + second * 256.
bool emit_text(const std::string& gb, std::vector<uint8_t>* out, std::string* why) {
  for (size_t i = 0; i < gb.size();) {
    uint8_t b0 = static_cast<uint8_t>(gb[i]);
    if ((b0 & 0x80) && i + 1 < gb.size()) {
      // Bytes B0 A1 become the code 0xA1B0 and are written as B0 A1 again, so a pair costs two
      // bytes, as does a plain character with its zero high byte.
      if (!emit_key(static_cast<uint16_t>(b0 | (static_cast<uint8_t>(gb[i + 1]) << 8)), out, why)) return false;
      i += 2;
    } else {
      if (!emit_key(b0, out, why)) return false;
      ++i;
    }
  }
  return true;
}

// Pads the caption so that every double-byte character sits inside one 30-byte line.
std::string lay_out_caption(const std::string& gb) {
  std::string laid;
  for (size_t i = 0; i < gb.size();) {
    bool dbl = (static_cast<uint8_t>(gb[i]) & 0x80) && i + 1 < gb.size();
    // With 29 bytes laid, a pair would take bytes 29 and 30 and be split across lines; the space
    // moves it to start at 30.
    if (dbl && laid.size() % kCaptionLineBytes == kCaptionLineBytes - 1) laid += ' ';
    laid.append(gb, i, dbl ? 2 : 1);
    i += dbl ? 2 : 1;
  }
  return laid;
}

// Tries a key name, then a quoted character, then a number. The quotes matter: '3' is the
// character code 51, while a bare 3 is code 3.
bool parse_key_token(const std::string& token, uint16_t* code, std::string* why) {
  auto it = named_keys().find(token);
  if (it != named_keys().end()) {
    *code = it->second;
    return true;
  }
  if (token.size() >= 3 && token.front() == '\'' && token.back() == '\'') {
    std::string gb;
    // The limit is checked after conversion, since one Chinese character is several bytes in UTF-8
    // but two in GB2312. Two plain characters in one pair of quotes also pass and form a single
    // code.
    if (!utf8_to_gb2312(token.substr(1, token.size() - 2), &gb) || gb.empty() || gb.size() > 2) {
      *why = "bad character " + token;
      return false;
    }
    *code = gb.size() == 2 ? static_cast<uint16_t>(static_cast<uint8_t>(gb[0]) | (static_cast<uint8_t>(gb[1]) << 8))
                           : static_cast<uint8_t>(gb[0]);
    return true;
  }
  char* end = nullptr;
  // Base 0 takes 188, 0xBC and octal alike, so a leading zero changes the value: 010 is 8.
  long v = std::strtol(token.c_str(), &end, 0);
  if (!token.empty() && end && *end == '\0' && v >= 0 && v <= 0xFFFF) {
    *code = static_cast<uint16_t>(v);
    return true;
  }
  *why = "unknown key " + token;
  return false;
}

std::string rest_after_word(const std::string& line, size_t word_end) {
  size_t b = line.find_first_not_of(' ', word_end);
  return b == std::string::npos ? "" : line.substr(b);
}

}  // namespace

// Stops at the first bad line. The output is cleared at the start and filled as lines compile, so
// after a failure it may hold the keys of earlier lines and must not be used.
bool compile_key_script(const std::string& source, std::vector<uint8_t>* out, std::string* error) {
  out->clear();
  std::istringstream in(source);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Sources with CR LF line ends would otherwise carry the CR into typed text and captions.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t b = line.find_first_not_of(" \t");
    if (b == std::string::npos || line[b] == '#') continue;
    line = line.substr(b);
    // Only a space ends the first word. Spaces before the rest are dropped, but those at the end
    // of the line stay and are typed as keys.
    size_t word_end = line.find(' ');
    std::string word = line.substr(0, word_end);
    std::string rest = word_end == std::string::npos ? "" : rest_after_word(line, word_end);
    std::string why;
    bool ok = true;
    if (word == "keys") {
      std::istringstream tokens(rest);
      std::string token;
      // Tokens are split at white space, so a quoted blank can't reach the parser whole; the name
      // Space stands for it.
      while (ok && tokens >> token) {
        uint16_t code = 0;
        ok = parse_key_token(token, &code, &why) && emit_key(code, out, &why);
      }
    } else if (word == "type") {
      std::string gb;
      if (!utf8_to_gb2312(rest, &gb)) {
        ok = false;
        why = "text without a GB2312 form";
      } else {
        ok = emit_text(gb, out, &why);
      }
    } else if (word == "caption") {
      std::string gb;
      if (!utf8_to_gb2312(rest, &gb)) {
        ok = false;
        why = "caption without a GB2312 form";
      } else {
        std::string laid = lay_out_caption(gb);
        // Tested after padding, as the added spaces count too. The longest caption is 209 bytes,
        // which also keeps the length within its single byte.
        if (laid.size() >= kCaptionLineBytes * kCaptionMaxLines) {
          ok = false;
          why = "caption longer than the caption box (" + std::to_string(laid.size()) + " bytes)";
        } else {
          out->push_back(0x9E);
          out->push_back(static_cast<uint8_t>(laid.size()));
          out->insert(out->end(), laid.begin(), laid.end());
          // The closing 0x9F is itself the low byte of a key, so a high byte must follow to keep
          // later pairs aligned.
          out->push_back(0x9F);
          out->push_back(0x00);
        }
      }
    } else {
      ok = false;
      why = "unknown word " + word;
    }
    if (!ok) {
      *error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
  }
  // Counts compiled bytes, escapes and caption frames included; exactly 2047 still passes.
  if (out->size() > kKeyScriptLimit) {
    *error = "script of " + std::to_string(out->size()) + " bytes; the program reads " +
             std::to_string(kKeyScriptLimit);
    return false;
  }
  return true;
}

// Gives a form that parse_key_token reads back. The quote character itself and codes without a
// printable form fall through to hexadecimal, such as 0x0027.
std::string key_name(uint16_t code) {
  for (const auto& [name, value] : named_keys()) {
    if (value == code && name != "Space") return name;
  }
  if (code > 32 && code < 127 && code != '\'') return std::string("'") + static_cast<char>(code) + "'";
  if ((code & 0x80) && (code & 0x8000)) {
    std::string gb{static_cast<char>(code & 0xFF), static_cast<char>(code >> 8)};
    std::string utf8;
    if (gb2312_to_utf8(gb, &utf8)) return "'" + utf8 + "'";
  }
  if (code == 32) return "Space";
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%04X", code);
  return hex;
}

std::string decompile_key_script(const std::vector<uint8_t>& bytes) {
  std::string out;
  std::string keys;
  // Keys gather on one line until a caption or the end. Flushing before the caption is written
  // keeps the two in replay order.
  auto flush = [&]() {
    if (!keys.empty()) out += "keys" + keys + "\n";
    keys.clear();
  };
  size_t i = 0;
  // Reads past the end give 0, so a script cut off inside a key or a caption still ends the loop
  // normally.
  auto at = [&](size_t k) -> uint8_t { return k < bytes.size() ? bytes[k] : 0; };
  while (i < bytes.size()) {
    if (at(i) == 0x9E) {
      // Skips the marker and the length byte; the text is taken up to 0x9F, whatever the length
      // says.
      size_t j = i + 2;
      std::string gb;
      while (j < bytes.size() && at(j) != 0x9F) gb += static_cast<char>(at(j++));
      std::string utf8;
      gb2312_to_utf8(gb, &utf8);
      flush();
      out += "caption " + utf8 + "\n";
      i = j;
      // The key read with the caption: 0x9F and the byte after it.
      uint8_t hi = at(i + 1);
      i += 2;
      if (hi == 0x0A) hi = at(i++);
      // A zero high byte is what the compiler puts after each caption, so it is implied by the
      // caption line and not listed.
      if (hi != 0) keys += " " + key_name(static_cast<uint16_t>(0x9F | (hi << 8)));
      continue;
    }
    uint8_t lo = at(i), hi = at(i + 1);
    i += 2;
    if (hi == 0x0A) hi = at(i++);
    keys += " " + key_name(static_cast<uint16_t>(lo | (hi << 8)));
  }
  flush();
  return out;
}
