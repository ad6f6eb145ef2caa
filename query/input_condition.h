// A condition typed into one edit field of its row (the text and number kinds):
// the typed input, the field while the row is in entry state, and the parts
// that parse reads, joined by "&" (and) and "|" (or).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "query/query_condition.h"

template <class Field>
class InputCondition : public QueryCondition {
 public:
  ~InputCondition() override = default;

  void show_row(int16_t row) override;
  void edit_row(int16_t row) override;
  int16_t edit_key(KeyCode key) override;
  int16_t part_count() const override { return static_cast<int16_t>(connectors_); }

  const char* input() const { return input_; }
  Field* edit_field() const { return edit_field_.get(); }

 protected:
  InputCondition(Window* window, int16_t index, const char* label, uint8_t field_fg, uint8_t field_bg);

  // No input and no parts read; the next row drawn draws the whole label.
  void clear_input();
  // False, the error shown, when one more connector would make more parts
  // than a condition holds.
  bool another_part_fits() const;
  // The set digit and the input, written to out (room for kConditionInput + 1
  // bytes); the bytes written, no '\0' after them.
  size_t put_set_and_input(char* out) const;
  // Begins reading a saved text back: the default contents, then the mark of
  // its set digit; false when the text holds nothing (the mark is cleared).
  bool load_set_digit(const char* text);
  // Whether the parts read hold together, holds(part) testing one: "&" binds
  // the result so far with the next part, "|" joins them, left to right.
  template <class Part, class Holds>
  bool parts_hold(const Part* parts, Holds holds) const {
    bool result = false;
    for (uint16_t i = 0; i <= connectors_ && i < kConditionParts; ++i) {
      const bool r = holds(parts[i]);
      if (i == 0) {
        result = r;
      } else if (parts[i - 1].connector == '&') {
        result = result && r;
      } else {
        result = result || r;
      }
    }
    return result;
  }

  uint16_t connectors_ = 0;
  char input_[kConditionInput + 1] = {};

 private:
  std::unique_ptr<Field> edit_field_;
  uint8_t drawn_ = 0;
  uint8_t field_fg_;
  uint8_t field_bg_;
};
