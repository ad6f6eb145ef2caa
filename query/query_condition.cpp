/*
 * Keeps a condition's row label and its set state in step: the label is a fixed 12-byte text whose
 * first two cells hold the mark, and set_ changes together with them. Drawing can therefore
 * repaint just those two cells once the whole label is on the screen.
 */
#include "query/query_condition.h"

#include <cstring>

#include "screen/draw.h"
#include "screen/prompts.h"

QueryCondition::QueryCondition(Window* window, int16_t index, const char* label) : window_(window), index_(index) {
  std::memset(label_, ' ', 12);
  // At most 8 bytes of the field label, never half a character.
  size_t n = 0;
  if (label) {
    while (label[n] && n < 8) {
      // With seven single-byte characters taken, a double-byte one would end at 9, past 8, so the
      // label stops at 7 and a blank fills the eighth cell.
      const size_t step = is_double_byte(label + n) ? 2 : 1;
      if (n + step > 8) break;
      n += step;
    }
    std::memcpy(label_ + 2, label, n);
  }
  label_[10] = ':';
  label_[11] = ' ';
  label_[12] = '\0';
}

void QueryCondition::set_mark() {
  if (set_) {
    beep();
    return;
  }
  std::memcpy(label_, kMarkGlyph, 2);
  set_ = 1;
}

void QueryCondition::clear_mark() {
  if (!set_) {
    beep();
    return;
  }
  label_[0] = label_[1] = ' ';
  set_ = 0;
}

void QueryCondition::load_mark(char digit) {
  set_ = digit == '1' ? 1 : 0;
  if (set_) {
    std::memcpy(label_, kMarkGlyph, 2);
  } else {
    label_[0] = label_[1] = ' ';
  }
}

void QueryCondition::draw_row_start(int16_t row, bool entry, bool whole_label) const {
  const int16_t y = row_y(row);
  window_text_field(window_, 0, y, entry ? kRowPointer : "", kConditionFg, kConditionBg, 2);
  if (whole_label) {
    window_text_field(window_, 16, y, label_, kConditionFg, kConditionBg, 12);
  } else {
    const char marks[3] = {label_[0], label_[1], '\0'};
    window_text_field(window_, 16, y, marks, kConditionFg, kConditionBg, 2);
  }
}
