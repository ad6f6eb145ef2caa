/*
 * Holds a date range twice, as two ten-character texts for typing, showing and saving, and as two
 * encoded dates for testing records. Editing builds two fields from the texts, and edit_key copies
 * each confirmed entry back into its text. Only parse carries the texts over into the encoded
 * dates, so it must run after typing or loading before test_date can see the new range.
 */
#include "query/date_condition.h"

#include <cstring>

#include "forms/text_to_long.h"
#include "screen/colours.h"
#include "tables/error_code.h"

namespace {
constexpr uint8_t kDateFieldFg = kYellow;
constexpr uint8_t kDateFieldBg = kGreen;

// 1900 is divisible by 100 but not by 400 and has no 29 February; 2000 has one.
bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The number in cells [from, from + n) of a date text.
short date_cells(const char* text, size_t from, size_t n) {
  // n may be at most 4, so that the fifth cell stays '\0' and ends the string for text_to_long.
  char cells[5] = {};
  const size_t length = strnlen(text, 10);
  for (size_t i = 0; i < n && from + i < length; ++i) cells[i] = text[from + i];
  return static_cast<short>(text_to_long(cells));
}

// Copies a date text of up to ten characters, blank-padded to ten.
void copy_date_text(char out[11], const char* text, size_t n) {
  // The blanks go in first, so a short text still fills its ten cells. out needs 11 bytes, the
  // last for the '\0'.
  std::memset(out, ' ', 10);
  out[10] = '\0';
  for (size_t i = 0; i < n && i < 10 && text[i]; ++i) out[i] = text[i];
}
}  // namespace

void format_date_text(const DosDate& date, char out[11]) {
  // Fills the cells from the right: month 3 with n = 2 writes '3', then '0', giving "03". Digits
  // beyond n are dropped on the left.
  auto digits = [](char* at, unsigned value, int n) {
    for (int i = n - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
  };
  digits(out, static_cast<unsigned>(date.year), 4);
  out[4] = '.';
  digits(out + 5, static_cast<unsigned>(date.month), 2);
  out[7] = '.';
  digits(out + 8, static_cast<unsigned>(date.day), 2);
  out[10] = '\0';
}

DosDate year_before(const DosDate& date) {
  DosDate d{date.year - 1, date.month, date.day};
  if (d.month == 2 && d.day == 29 && !leap_year(d.year)) d.day = 28;
  return d;
}

DateCondition::DateCondition(Window* window, int16_t index, const char* label) : QueryCondition(window, index, label) {
  reset();
}

// Sets the texts only; from_date_ and to_date_ keep their values until parse or set_range.
void DateCondition::reset() {
  const DosDate today = dos_today();
  format_date_text(today, to_text_);
  format_date_text(year_before(today), from_text_);
}

// Dropping the fields discards whatever was typed but not yet confirmed; the row shows the stored
// texts.
void DateCondition::show_row(int16_t row) {
  from_field_.reset();
  to_field_.reset();
  editing_ = 0;
  on_to_field_ = 0;
  const int16_t y = row_y(row);
  draw_row_start(row, false, !drawn_);
  window_text_field(window_, 128, y, from_text_, kConditionFg, kConditionBg, 10);
  window_text_field(window_, 224, y, kRowPointer, kConditionFg, kConditionBg, 2);
  window_text_field(window_, 256, y, to_text_, kConditionFg, kConditionBg, 10);
  window_text_field(window_, 352, y, "", kConditionFg, kConditionBg, 16);
  drawn_ = 1;
}

// The fields start from the stored texts and entry begins in the from field, so edit_key can work
// only after this call.
void DateCondition::edit_row(int16_t row) {
  from_field_.reset();
  to_field_.reset();
  const int16_t y = row_y(row);
  draw_row_start(row, true, !drawn_);
  window_text_field(window_, 224, y, kRowPointer, kConditionFg, kConditionBg, 2);
  window_text_field(window_, 352, y, "", kConditionFg, kConditionBg, 16);
  const uint16_t fy = static_cast<uint16_t>(field_y(row));
  from_field_ = std::make_unique<DateField>(static_cast<uint16_t>(field_x(128)), fy, kDateFieldFg, kDateFieldBg);
  to_field_ = std::make_unique<DateField>(static_cast<uint16_t>(field_x(256)), fy, kDateFieldFg, kDateFieldBg);
  from_field_->set_value(from_text_);
  to_field_->set_value(to_text_);
  from_field_->activate();
  on_to_field_ = 0;
  editing_ = 1;
  drawn_ = 1;
}

void DateCondition::end_entry() {
  from_field_.reset();
  to_field_.reset();
  on_to_field_ = 0;
  editing_ = 0;
}

// Enter in the from field still returns 1, because the to date has yet to be typed; only
// confirming the to field returns 0.
int16_t DateCondition::edit_key(KeyCode key) {
  if (!from_field_ || !to_field_) return 1;
  if (!on_to_field_) {
    from_field_->activate();
    if (from_field_->handle_key(key) == 0) return 1;
    copy_date_text(from_text_, from_field_->get_value(), 10);
    on_to_field_ = 1;
    from_field_->deactivate();
    to_field_->activate();
    return 1;
  }
  to_field_->activate();
  if (to_field_->handle_key(key) == 0) return 1;
  // The text must be copied before end_entry destroys the field it comes from.
  copy_date_text(to_text_, to_field_->get_value(), 10);
  set_mark();
  end_entry();
  return 0;
}

int16_t DateCondition::parse() {
  DateValue dates[2] = {};
  const char* texts[2] = {from_text_, to_text_};
  for (int i = 0; i < 2; ++i) {
    // In "1994.03.05" the year is at cells 0 to 3, the month at 5 and 6, the day at 8 and 9. The
    // separators at 4 and 7 are skipped, not checked.
    const short year = date_cells(texts[i], 0, 4);
    const short month = date_cells(texts[i], 5, 2);
    const short day = date_cells(texts[i], 8, 2);
    const short code = date_encode(month, day, year, &dates[i]);
    if (code != 0) {
      show_error(code);
      return 1;
    }
  }
  // Reached only when both texts encoded, so an invalid date leaves the earlier range in place.
  from_date_ = dates[0];
  to_date_ = dates[1];
  // Equal dates pass and make a range of one day.
  if (from_date_ > to_date_) {
    show_error(kErrDateOrder);
    return 1;
  }
  return 0;
}

// A null value never passes.
int16_t DateCondition::test_date(const DateValue* value) {
  return value && from_date_ <= *value && *value <= to_date_ ? 1 : 0;
}

// The outputs are written even when parse fails, so the caller must check the result before using
// them. Either pointer may be null.
int16_t DateCondition::get_range(DateValue* from, DateValue* to) {
  const int16_t result = parse();
  if (from) *from = from_date_;
  if (to) *to = to_date_;
  return result;
}

// The texts stay as they are, so this range holds until the next parse or get_range reads them
// again.
void DateCondition::set_range(DateValue from, DateValue to) {
  from_date_ = from;
  to_date_ = to;
}

const char* DateCondition::save_text() {
  // Both dates keep their ten cells, so load_text finds them where it looks.
  saved_[0] = set_ ? '1' : '0';
  copy_date_text(saved_ + 1, from_text_, 10);
  // Overwrites the '\0' that the first copy left at saved_[11], so the order of the two copies
  // matters.
  copy_date_text(saved_ + 11, to_text_, 10);
  saved_[21] = '\0';
  return saved_;
}

// An empty text clears the mark and leaves both dates alone.
void DateCondition::load_text(const char* text) {
  if (!text || !*text) {
    load_mark('0');
    return;
  }
  load_mark(text[0]);
  const size_t len = std::strlen(text);
  // A date absent from the text keeps its present value; one cut short is padded with blanks.
  if (len > 1) copy_date_text(from_text_, text + 1, 10);
  if (len > 11) copy_date_text(to_text_, text + 11, 10);
}
