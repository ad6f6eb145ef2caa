// A query condition restricts one field of the queried table. The object owns
// its row in the condition window, the edit field the user types it in, the
// parsing of the typed text and the test of one record's value. The conditions
// of one query form a doubly linked list in the order of the table's fields.
#pragma once
#include <cstdint>

#include "platform/engine/engine.h"
#include "screen/colours.h"
#include "screen/key_code.h"
#include "screen/window.h"

// Parts per condition and the bytes of a typed condition.
constexpr int kConditionParts = 5;
constexpr int kConditionInput = 40;

class QueryCondition {
 public:
  virtual ~QueryCondition() = default;
  QueryCondition(const QueryCondition&) = delete;
  QueryCondition& operator=(const QueryCondition&) = delete;

  int16_t is_set() const { return set_; }
  // Puts the mark glyph into the label's two mark cells; beeps when already set.
  void set_mark();
  // Blanks the mark cells; beeps when not set.
  void clear_mark();
  int16_t index() const { return index_; }
  QueryCondition* next() const { return next_; }
  QueryCondition* prev() const { return prev_; }
  void set_next(QueryCondition* c) { next_ = c; }
  void set_prev(QueryCondition* c) { prev_ = c; }
  // The row label: two mark cells, the field label padded to 8 bytes, ":", a blank.
  const char* label() const { return label_; }
  int16_t editing() const { return editing_; }

  // Draws the row (0-based within the window's page) in display state; ends
  // entry state.
  virtual void show_row(int16_t row) { (void)row; }
  // Draws the row in entry state: an edit field over the value, activated.
  virtual void edit_row(int16_t row) { (void)row; }
  // A key of the entry state: 1 while typing goes on, 0 once Enter confirmed
  // the value (the mark is set and the row is back in display state).
  virtual int16_t edit_key(KeyCode key) {
    (void)key;
    return 0;
  }
  virtual int16_t test_text(const char* value) {
    (void)value;
    return 0;
  }
  virtual int16_t test_number(const double* value) {
    (void)value;
    return 0;
  }
  virtual int16_t test_date(const DateValue* value) {
    (void)value;
    return 0;
  }
  // Back to the default contents.
  virtual void reset() {}
  // Reads the typed condition: 0 ok, 1 error (already shown in the error box).
  virtual int16_t parse() { return 0; }
  // "1" text, "2" number, "3" date.
  virtual char type_code() const = 0;
  // Date conditions: parses, then gives the range; the parse result.
  virtual int16_t get_range(DateValue* from, DateValue* to) {
    (void)from;
    (void)to;
    return 0;
  }
  virtual void set_range(DateValue from, DateValue to) {
    (void)from;
    (void)to;
  }
  // The number of connectors parse read (parts - 1).
  virtual int16_t part_count() const = 0;
  virtual const char* part_text(int16_t i) const {
    (void)i;
    return nullptr;
  }
  // The condition as a text for the saved conditions: the set digit ("1" or
  // "0") and the kind's contents; load_text reads it back.
  virtual const char* save_text() { return nullptr; }
  virtual void load_text(const char* text) = 0;
  virtual void set_match_mode(char mode) { (void)mode; }

 protected:
  QueryCondition(Window* window, int16_t index, const char* label);

  // The pieces of a row that every kind draws: the pointer glyph or two blanks
  // at x = 0, and the label (whole the first time, afterwards its mark cells).
  void draw_row_start(int16_t row, bool entry, bool whole_label) const;
  // Loads the set digit of a saved text: the mark follows it, without a beep.
  void load_mark(char digit);
  static int16_t row_y(int16_t row) { return static_cast<int16_t>(18 * row + 14); }
  // Screen position of the edit fields of a row.
  int16_t field_x(int16_t content_x) const { return static_cast<int16_t>((window_ ? window_->x : 0) + 8 + content_x); }
  int16_t field_y(int16_t row) const { return static_cast<int16_t>((window_ ? window_->y : 0) + 18 * row + 24); }

  char label_[13] = {};
  int16_t set_ = 0;
  int16_t editing_ = 0;
  QueryCondition* next_ = nullptr;
  QueryCondition* prev_ = nullptr;
  Window* window_;
  int16_t index_;
};

// Text colours of the condition rows and the glyphs of the row pointer and the mark.
constexpr uint8_t kConditionFg = kBlack;
constexpr uint8_t kConditionBg = kLightGrey;
inline constexpr char kRowPointer[] = "\xA6\xBC";
inline constexpr char kMarkGlyph[] = "\xA5\xFA";
