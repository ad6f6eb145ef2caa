/*
 * Splits the typed input into parts, tests values against them, and turns the input into a saved
 * string and back. test_text looks only at the parts, which parse fills, so parse has to run after
 * the input changes and before a value is tested.
 */
#include "query/text_condition.h"

#include <cstring>

#include "platform/engine/engine.h"
#include "screen/colours.h"
#include "tables/error_code.h"

namespace {
constexpr uint8_t kTextFieldFg = kYellow;
constexpr uint8_t kTextFieldBg = kBlue;
}  // namespace

TextCondition::TextCondition(Window* window, int16_t index, const char* label)
    : InputCondition(window, index, label, kTextFieldFg, kTextFieldBg) {
  reset();
}

void TextCondition::reset() {
  clear_input();
  for (TextPart& p : parts_) p = TextPart{};
  match_mode_ = '0';
}

int16_t TextCondition::parse() {
  // Parsing starts afresh each time, so a query run twice reads the same parts.
  for (TextPart& p : parts_) p = TextPart{};
  connectors_ = 0;
  for (const char* s = input_; *s; ++s) {
    const unsigned char b = static_cast<unsigned char>(*s);
    // Blanks inside a part go too: "A B&#C" gives "AB", '&' and a negated "C". Both bytes of a
    // GB2312 character lie above 0xA0, so none is taken for a blank, a connector or '#'.
    if (b <= 0x20 || b == 0x7F) continue;  // blanks and control characters
    TextPart& part = parts_[connectors_];
    if (b == '&' || b == '|') {
      // Asked before connectors_ grows, because the next character is stored through
      // parts_[connectors_].
      if (!another_part_fits()) return 1;
      part.connector = static_cast<char>(b);
      ++connectors_;
    } else if (b == '#') {
      part.negation = '#';
    } else {
      const size_t n = std::strlen(part.text);
      if (n < kConditionInput) part.text[n] = static_cast<char>(b);
    }
  }
  return 0;
}

bool text_contains(const char* value, const char* part) {
  // The engine's filters match texts the same way.
  return engine_text_contains(value, std::strlen(value), part, std::strlen(part));
}

int16_t TextCondition::test_text(const char* value) {
  if (!value) value = "";
  const bool exact = match_mode_ == '1';
  const bool holds = parts_hold(parts_, [value, exact](const TextPart& p) {
    const bool r = exact ? std::strcmp(value, p.text) == 0 : text_contains(value, p.text);
    // Negation applies to the part before the parts are joined. A lone "#" negates an empty text,
    // so in contains mode that part never holds.
    return p.negation == '#' ? !r : r;
  });
  return holds ? 1 : 0;
}

const char* TextCondition::part_text(int16_t i) const {
  if (i < 0 || i >= kConditionParts) return nullptr;
  return parts_[i].text;
}

const char* TextCondition::save_text() {
  const size_t n = put_set_and_input(saved_);
  saved_[n] = match_mode_;
  saved_[n + 1] = '\0';
  return saved_;
}

void TextCondition::load_text(const char* text) {
  if (!load_set_digit(text)) return;
  const size_t len = std::strlen(text);
  // The shortest text is a set digit and a match mode. "1AB0" has length 4, so the input is the 2
  // bytes "AB" and the mode '0'.
  if (len < 2) return;
  // Between the set digit and the match mode: the input, at most 40 bytes.
  size_t n = len - 2;
  if (n > kConditionInput) n = kConditionInput;
  std::memcpy(input_, text + 1, n);
  input_[n] = '\0';
  match_mode_ = text[len - 1];
}
