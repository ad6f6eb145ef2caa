// The lookup pop-up: the user types a key ("上", the input line) or chooses an
// entry of a table from a list of two panes ("下"), with up to five further
// fields of the highlighted entry in a detail window below.
#pragma once
#include <cstdint>
#include <memory>

#include "forms/list_window.h"
#include "forms/text_field.h"
#include "platform/engine/engine.h"
#include "screen/colours.h"
#include "screen/key_code.h"
#include "screen/window.h"
#include "tables/first_failure.h"
#include "tables/open_table.h"

constexpr int kLookupMaxColumns = 6;
constexpr int kLookupMaxRows = 10;
constexpr int kLookupMaxView = 2 * kLookupMaxRows;

struct LookupColumn {
  int16_t field_number = 0;
  char field_name[25] = {};
  char label[9] = {};
  char type = 'A';
  uint8_t width = 0;
  // view size cells of width + 1 bytes, one after another
  std::unique_ptr<char[]> cells;
  char* cell(int row) { return cells.get() + static_cast<size_t>(row) * (width + 1u); }
};

class LookupField {
 public:
  // columns: 1 to 6 bytes of 1-based field numbers, the first the key column.
  // A title beginning with "A" gives way to the key field's own label.
  LookupField(int16_t rows, const char* table_name, const char* columns, const char* title);
  ~LookupField();
  LookupField(const LookupField&) = delete;
  LookupField& operator=(const LookupField&) = delete;

  // 1 after a choice or a typed value completed with Enter; 0 on Esc or a table error.
  int16_t lookup_run();
  // 0-based position of the result in the table, or -1.
  int32_t lookup_result_position();
  // The key of the result (owned by the lookup).
  const char* lookup_result_text();
  // Deletes the entry that would be the result, after confirmation; 1 when deleted.
  int16_t lookup_delete_entry();
  // Del in the list hands the key of the entry, once confirmed, to deleter, which
  // deletes it together with what depends on it and gives true when it did;
  // without one the lookup deletes the record itself.
  using Deleter = bool (*)(void* context, const char* key);
  void set_deleter(Deleter deleter, void* context) {
    deleter_ = deleter;
    deleter_context_ = context;
  }

  bool failed() const { return failure_.failed(); }
  uint8_t mode() const { return mode_; }
  int32_t record_count() const { return list_.count(); }
  int32_t top() const { return list_.top(); }
  int32_t highlight() const { return list_.row(); }
  const char* search_text() const { return search_; }
  const LookupColumn& column(int i) const { return columns_[i]; }
  int16_t column_count() const { return column_count_; }
  const Window* list_window() const { return list_window_; }
  const Window* detail_window() const { return detail_window_; }

 private:
  // true when code passed; the first failure is shown and ends the lookup.
  bool check(ErrorCode code);
  void build_screen();
  void draw_search_text();
  void fill_view();
  void format_row(int row);
  void draw_highlight(bool lit);
  void highlight_on() { draw_highlight(true); }
  void highlight_off() { draw_highlight(false); }
  void refill();
  void to_choosing();
  void to_typing();
  int16_t choosing_key(KeyCode key);
  // Takes the moved list (a copy of list_ that made move) and redraws what it needs.
  void apply(const ListWindow& moved, ListMove move);
  void incremental_search(KeyCode key);
  void search_typed_value();
  short put_key(const char* text);
  uint16_t key_width() const { return columns_[0].width; }
  int16_t cell_x(int row, int inset) const;

  Window* list_window_ = nullptr;
  Window* detail_window_ = nullptr;
  uint16_t detail_width_ = 0;
  int16_t rows_;
  int16_t normal_fg_ = kDarkGrey;
  int16_t pane_bg_ = kCyan;
  int16_t high_fg_ = kWhite;
  int16_t high_bg_ = kGreen;
  int16_t view_;
  uint8_t mode_ = 0;
  uint16_t right_offset_ = 0;
  char search_[40] = {};
  uint16_t search_length_ = 0;
  uint16_t drawn_length_ = 0;
  char table_name_[36] = {};
  ListWindow list_;
  int32_t found_ = -1;
  uint16_t widest_ = 0;
  LookupColumn columns_[kLookupMaxColumns];
  OpenTable table_;
  int16_t column_count_ = 0;
  TextField* text_field_ = nullptr;
  FirstFailure failure_;
  Deleter deleter_ = nullptr;
  void* deleter_context_ = nullptr;
};
