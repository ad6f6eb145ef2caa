// The condition of an alpha field: parts of text joined by "&" (and) and "|"
// (or), each negated by a "#" anywhere in it; a part matches when the value
// contains it (or, in exact mode "1", equals it).
#pragma once
#include <cstdint>
#include <memory>

#include "forms/text_field.h"
#include "query/input_condition.h"

struct TextPart {
  char text[kConditionInput + 1] = {};
  char connector = 0;  // '&', '|' or 0: joins this part and the next
  char negation = 0;   // '#' or 0
};

class TextCondition final : public InputCondition<TextField> {
 public:
  TextCondition(Window* window, int16_t index, const char* label);

  int16_t test_text(const char* value) override;
  void reset() override;
  int16_t parse() override;
  char type_code() const override { return '1'; }
  const char* part_text(int16_t i) const override;
  // Set digit, input, match mode: at most 42 characters.
  const char* save_text() override;
  void load_text(const char* text) override;
  void set_match_mode(char mode) override { match_mode_ = mode; }

  char match_mode() const { return match_mode_; }
  const TextPart& part(int i) const { return parts_[i]; }

 private:
  char match_mode_ = '0';
  TextPart parts_[kConditionParts];
  char saved_[kConditionInput + 3] = {};
};

// True when part occurs in value starting and ending on character boundaries
// (a double-byte character is never matched by halves); an empty part occurs in
// every value.
bool text_contains(const char* value, const char* part);
