/*
 * Handles the row of a condition typed into a single field. edit_row opens the field on input_,
 * edit_key feeds it keys and copies its value back when it ends, and show_row drops the field and
 * shows input_. For saving, the set digit goes before the input; load_set_digit reads back only
 * that digit and leaves the rest to its caller.
 */
#include "query/input_condition.h"

#include <cstring>

#include "forms/number_field.h"
#include "forms/text_field.h"
#include "tables/error_code.h"

template <class Field>
InputCondition<Field>::InputCondition(Window* window, int16_t index, const char* label, uint8_t field_fg,
                                      uint8_t field_bg)
    : QueryCondition(window, index, label), field_fg_(field_fg), field_bg_(field_bg) {}

template <class Field>
void InputCondition<Field>::clear_input() {
  std::memset(input_, 0, sizeof input_);
  connectors_ = 0;
  drawn_ = 0;
}

template <class Field>
bool InputCondition<Field>::another_part_fits() const {
  // There is one part more than there are connectors. If five parts fit, a fourth connector is
  // accepted and a fifth refused.
  if (connectors_ + 1 < kConditionParts) return true;
  show_error(kErrTooManyRelations);
  return false;
}

template <class Field>
size_t InputCondition<Field>::put_set_and_input(char* out) const {
  out[0] = set_ ? '1' : '0';
  // An empty input writes the digit alone and returns 1.
  const size_t n = strnlen(input_, kConditionInput);
  std::memcpy(out + 1, input_, n);
  return n + 1;
}

template <class Field>
bool InputCondition<Field>::load_set_digit(const char* text) {
  reset();
  if (!text || !*text) {
    load_mark('0');
    return false;
  }
  load_mark(text[0]);
  return true;
}

template <class Field>
void InputCondition<Field>::show_row(int16_t row) {
  edit_field_.reset();
  editing_ = 0;
  draw_row_start(row, false, !drawn_);
  window_text_field(window_, 128, row_y(row), input_, kConditionFg, kConditionBg, 41);
  drawn_ = 1;
}

template <class Field>
void InputCondition<Field>::edit_row(int16_t row) {
  edit_field_.reset();
  draw_row_start(row, true, !drawn_);
  edit_field_ = std::make_unique<Field>(static_cast<uint16_t>(field_x(128)), static_cast<uint16_t>(field_y(row)),
                                        kConditionInput, field_fg_, field_bg_);
  edit_field_->set_value(input_);
  edit_field_->activate();
  editing_ = 1;
  drawn_ = 1;
}

template <class Field>
int16_t InputCondition<Field>::edit_key(KeyCode key) {
  if (!edit_field_) return 1;  // not in entry state: the key changes nothing
  edit_field_->activate();
  if (edit_field_->handle_key(key) == 0) return 1;
  std::strncpy(input_, edit_field_->get_value(), kConditionInput);
  // strncpy adds no terminator when the value fills all kConditionInput characters.
  input_[kConditionInput] = '\0';
  set_mark();
  edit_field_.reset();
  editing_ = 0;
  return 0;
}

// The member definitions are visible only here, so a further field type needs its own line to
// link.
template class InputCondition<NumberField>;
template class InputCondition<TextField>;
