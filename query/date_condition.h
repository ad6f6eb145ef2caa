// The condition of a date field: a range of two dates, both ends included,
// typed into two date fields in turn.
#pragma once
#include <cstdint>
#include <memory>

#include "forms/date_field.h"
#include "platform/dos/dos.h"
#include "query/query_condition.h"

class DateCondition final : public QueryCondition {
 public:
  DateCondition(Window* window, int16_t index, const char* label);
  ~DateCondition() override = default;

  void show_row(int16_t row) override;
  void edit_row(int16_t row) override;
  int16_t edit_key(KeyCode key) override;
  int16_t test_date(const DateValue* value) override;
  // The default range: the last year up to today.
  void reset() override;
  int16_t parse() override;
  char type_code() const override { return '3'; }
  int16_t get_range(DateValue* from, DateValue* to) override;
  void set_range(DateValue from, DateValue to) override;
  int16_t part_count() const override { return 0; }
  // Set digit, from text, to text: 21 characters.
  const char* save_text() override;
  void load_text(const char* text) override;

  const char* from_text() const { return from_text_; }
  const char* to_text() const { return to_text_; }
  DateValue from_date() const { return from_date_; }
  DateValue to_date() const { return to_date_; }
  int16_t on_to_field() const { return on_to_field_; }
  DateField* from_field() const { return from_field_.get(); }
  DateField* to_field() const { return to_field_.get(); }

 private:
  void end_entry();

  char from_text_[11] = {};
  char to_text_[11] = {};
  std::unique_ptr<DateField> from_field_;
  std::unique_ptr<DateField> to_field_;
  DateValue from_date_ = 0;
  DateValue to_date_ = 0;
  int16_t on_to_field_ = 0;
  uint8_t drawn_ = 0;
  char saved_[22] = {};
};

// The ten-character form of a date: year, ".", month, ".", day.
void format_date_text(const DosDate& date, char out[11]);
// The from date of the default range: the same day a year earlier, and for
// 29 February, which that year lacks, the 28th.
DosDate year_before(const DosDate& date);
