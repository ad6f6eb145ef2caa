/*
 * Runs a pop-up over one table in which a key is either typed or picked from a two-pane list. The
 * constructor opens the table, reads the column types and widths and builds the screen; lookup_run
 * then reads keys until the user finishes, gives up or a table call fails. mode_ decides who gets
 * a key: 0 is the input line, 1 the list. list_ says which records are in view, and the cells of
 * columns_ hold their text, so the view has to be refilled after a scroll before the highlight is
 * drawn. The result methods read the same mode_, so they are asked after lookup_run and while the
 * object still lives.
 */
#include "forms/lookup_field.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "forms/text_to_long.h"
#include "forms/value_text.h"
#include "screen/colours.h"
#include "screen/fixed_text.h"
#include "screen/help_topics.h"
#include "screen/key_source.h"
#include "screen/prompts.h"
#include "tables/engch.h"
#include "tables/error_code.h"
#include "tables/table_directory.h"
#include "tables/table_schema.h"

namespace {

constexpr int16_t kListX = 136;
constexpr int16_t kListY = 101;
constexpr uint8_t kLookupStyle = kWindowList;

const char kLookupHint[] =
    "请输入(上)或选择(下)，Tab 键或Enter 键切换，↑、↓移动，PageUp、PageDn上下翻页，Home到头，End 到尾，Enter "
    "完成，Esc 退出";

Window* open_window(int16_t x, int16_t y, int16_t width, int16_t height) {
  Window* w = window_create(x, y, width, height, kLightGrey, kLookupStyle);
  if (w) window_open(w);
  return w;
}

// "1997.3.8" or "1997.03.08" back to a date value.
short date_from_text(const char* text, DateValue* out) {
  // The text runs year, month, day, but date_encode takes month, day, year. For "1997.3.8" month
  // points at the dot before 3 and day at the dot before 8; with fewer than two dots the text is
  // refused as a bad date.
  const char* month = std::strchr(text, '.');
  const char* day = month ? std::strchr(month + 1, '.') : nullptr;
  if (!day) return kEngineBadDate;
  return date_encode(static_cast<short>(text_to_long(month + 1)), static_cast<short>(text_to_long(day + 1)),
                     static_cast<short>(text_to_long(text)), out);
}

}  // namespace

// rows_ is held between 1 and kLookupMaxRows. view_ is computed from rows_, which works because
// rows_ is declared before it in the class and so is initialised first.
LookupField::LookupField(int16_t rows, const char* table_name, const char* columns, const char* title)
    : rows_(rows < 1 ? 1 : (rows > kLookupMaxRows ? kLookupMaxRows : rows)), view_(static_cast<int16_t>(2 * rows_)) {
  copy_text(table_name_, sizeof table_name_, table_name);
  const unsigned char* list = reinterpret_cast<const unsigned char*>(columns ? columns : "");
  // The column list is a byte string that ends at its first zero byte; bytes after the sixth are
  // ignored.
  while (column_count_ < kLookupMaxColumns && list[column_count_]) {
    columns_[column_count_].field_number = list[column_count_];
    ++column_count_;
  }
  if (column_count_ == 0) {  // no key column named: the first field
    columns_[0].field_number = 1;
    column_count_ = 1;
  }
  copy_text(columns_[0].label, sizeof columns_[0].label, title);

  // A failure from here on leaves the constructor early with failed() set. The windows and the
  // input line then stay null, and lookup_run returns 0 at once.
  if (!check(table_.open(table_name_))) return;
  RecordNumber count = 0;
  if (!check(table_record_count(table_.table(), &count))) return;
  // The view covers both panes, so a step to the left or right moves by rows_ entries.
  list_ = ListWindow(count, rows_, view_);

  for (int c = 0; c < column_count_; ++c) {
    LookupColumn& col = columns_[c];
    char type[5] = {};
    if (!check(field_name(table_.table(), col.field_number, 25, col.field_name))) return;
    if (!check(field_type(table_.table(), col.field_number, 5, type))) return;
    col.type = type[0];
    col.width = display_width(type);
    if (col.width > widest_) widest_ = col.width;
    // One zeroed block serves the whole view, with a byte per cell for the terminator: 20 rows of
    // a column 8 wide take 20 x 9 = 180 bytes.
    col.cells.reset(new (std::nothrow) char[static_cast<size_t>(view_) * (col.width + 1u)]());
    if (!col.cells && !check(kErrNoMemory)) return;
  }
  detail_width_ = static_cast<uint16_t>(widest_ + 10);

  // Labels from ENGCH; a title "A" asks for the key field's own label too.
  {
    OpenTable engch;
    if (!check(engch.open(::table_name(kEngch)))) return;
    // Column 0 normally keeps the title as its label, so the search starts at column 1. An error
    // ends the loop, and the failed() test below then skips the screen.
    for (int c = (title && title[0] == 'A') ? 0 : 1; c < column_count_; ++c) {
      if (!check(engch_find(engch, columns_[c].field_name))) break;
      if (!check(engch_label(engch, columns_[c].label))) break;
    }
  }
  if (!failed()) build_screen();
}

LookupField::~LookupField() {
  delete text_field_;
  window_destroy(detail_window_);
  window_destroy(list_window_);
}

bool LookupField::check(ErrorCode code) { return failure_.ok(code); }

void LookupField::build_screen() {
  const uint16_t k = key_width();
  // s is the width of both panes in characters, with 8 as the least, so that a narrow key still
  // gets a usable window. For k = 6 it is 12 and the window is 8 x 12 + 48 = 144 wide; for k = 3
  // it is 8 and the window is 112.
  const int16_t s = static_cast<int16_t>(k >= 4 ? 2 * k : 8);
  // Distance between the text of the left and the right pane. For k = 6 it is 58: the left text
  // starts at 8 and the right one at 66, each 4 pixels inside its pane, since the panes start at 4
  // and 62.
  right_offset_ = static_cast<uint16_t>(k * 8 + 10);
  list_window_ = open_window(kListX, kListY, static_cast<int16_t>(8 * s + 48), static_cast<int16_t>(18 * rows_ + 52));
  // The values start at x 88, and detail_width_ is the widest column plus 10. For a widest column
  // of 20 the window is 8 x 30 + 32 = 272 wide, and the value ends at 88 + 160 = 248.
  const int16_t detail_w = static_cast<int16_t>(column_count_ == 1 ? 8 * (s + 2) + 32 : 8 * detail_width_ + 32);
  detail_window_ = open_window(kListX, static_cast<int16_t>(18 * rows_ + 149), detail_w,
                               static_cast<int16_t>(18 * column_count_));
  window_fill(list_window_, 4, 36, static_cast<int16_t>(8 * k + 8), static_cast<int16_t>(18 * rows_),
              static_cast<uint8_t>(pane_bg_), 0);
  window_fill(list_window_, static_cast<int16_t>(8 * k + 14), 36, static_cast<int16_t>(8 * k + 8),
              static_cast<int16_t>(18 * rows_), static_cast<uint8_t>(pane_bg_), 0);
  window_text(list_window_, 8, 0, columns_[0].label, kLightRed);
  // Column 0 is the key and is shown in the list, so further field i stands on detail line i - 1.
  for (int i = 1; i < column_count_; ++i) {
    window_text(detail_window_, 4, static_cast<int16_t>(18 * (i - 1)), columns_[i].label, kLightRed);
    window_text(detail_window_, 68, static_cast<int16_t>(18 * (i - 1)), ":", kLightRed);
  }
  draw_search_text();
  fill_view();
  // The input line is placed in screen coordinates, hence the list window's origin is added here,
  // unlike in the window_text calls.
  text_field_ = new (std::nothrow)
      TextField(static_cast<uint16_t>(kListX + 16), static_cast<uint16_t>(kListY + 36), k, kYellow, kBlue);
  if (!text_field_) {
    check(kErrNoMemory);
    return;
  }
  // mode_ is still 0, so the input line starts active and no entry is highlighted yet.
  text_field_->activate();
}

void LookupField::draw_search_text() {
  window_text_field(list_window_, static_cast<int16_t>(8 * key_width() + 16), 18, search_, kLightRed,
                    static_cast<uint8_t>(high_bg_), key_width());
  // Remembered so that choosing_key can tell from the length alone whether the text on screen is
  // out of date.
  drawn_length_ = search_length_;
}

int16_t LookupField::cell_x(int row, int inset) const {
  return static_cast<int16_t>((row < rows_ ? 0 : right_offset_) + inset);
}

void LookupField::format_row(int row) {
  // Positions in list_ count from 0 and record numbers from 1: with top 20, row 3 is record 24.
  // The row must lie before the end of the list, which fill_view checks before it calls.
  if (!check(record_goto(table_.table(), list_.top() + row + 1))) return;
  if (!check(record_get(table_.table(), table_.record()))) return;
  for (int c = 0; c < column_count_; ++c) {
    LookupColumn& col = columns_[c];
    char* cell = col.cell(row);
    char text[40] = {};
    short blank = 0;
    if (col.type == 'A') {
      // The alpha value goes straight into the cell, so the other types' way through text and
      // copy_text is skipped. The size passed includes the terminator.
      if (!check(get_alpha(table_.record(), col.field_number, static_cast<short>(col.width + 1), cell))) return;
      continue;
    }
    // A blank field leaves text empty, and the copy at the end still runs, so the cell does not
    // keep what an earlier view put there.
    if (!check(field_is_blank(table_.record(), col.field_number, &blank))) return;
    if (!blank) {
      if (col.type == 'S') {
        short v = 0;
        if (!check(get_short(table_.record(), col.field_number, &v))) return;
        std::snprintf(text, sizeof text, "%d", v);
      } else if (col.type == 'D') {
        DateValue date = 0;
        short month = 0, day = 0, year = 0;
        if (!check(get_date(table_.record(), col.field_number, &date))) return;
        if (!check(date_decode(date, &month, &day, &year))) return;
        format_date_plain(year, month, day, text, sizeof text);
      } else {
        double v = 0;
        if (!check(get_double(table_.record(), col.field_number, &v))) return;
        // The column width is passed on, so the number is formatted to fit its cell.
        format_number_fitting(v, col.width, text, sizeof text);
      }
    }
    copy_text(cell, col.width + 1u, text);
  }
}

void LookupField::fill_view() {
  const int16_t y0 = 36;
  for (int i = 0; i < view_; ++i) {
    const int16_t y = static_cast<int16_t>(y0 + 18 * (i % rows_));
    // The last view may be only partly filled: with 25 entries and top 20, rows 0 to 4 are read
    // and the rest are cleared.
    if (list_.top() + i < list_.count()) {
      format_row(i);
      if (failed()) return;
      window_text_field(list_window_, cell_x(i, 8), y, columns_[0].cell(i), static_cast<uint8_t>(normal_fg_),
                        static_cast<uint8_t>(pane_bg_), key_width());
    } else {
      // Clears the line over the full width of the pane: it starts 4 pixels further left than the
      // text and is one cell wider, which for a key of 6 covers 4 to 60, just as the fill in
      // build_screen does.
      window_text_field(list_window_, cell_x(i, 4), y, "", static_cast<uint8_t>(normal_fg_),
                        static_cast<uint8_t>(pane_bg_), static_cast<uint16_t>(key_width() + 1));
    }
  }
}

// The highlighted entry drawn lit (its other fields in the detail window) or
// plain (the detail window blank). An empty table has no entry to highlight:
// its panes stay blank.
void LookupField::draw_highlight(bool lit) {
  if (list_.count() <= 0) return;
  const int32_t row = list_.row();
  const int16_t y = static_cast<int16_t>(36 + 18 * (row % rows_));
  window_text_field(list_window_, cell_x(row, 8), y, columns_[0].cell(row),
                    static_cast<uint8_t>(lit ? high_fg_ : normal_fg_), static_cast<uint8_t>(lit ? high_bg_ : pane_bg_),
                    key_width());
  for (int i = 1; i < column_count_; ++i) {
    // The cells are indexed by the row in the view, not by the position in the table. The plain
    // form writes an empty text over the full column width, which wipes the old value.
    window_text_field(detail_window_, 88, static_cast<int16_t>(18 * (i - 1)), lit ? columns_[i].cell(row) : "", kYellow,
                      static_cast<uint8_t>(high_bg_), columns_[i].width);
  }
}

void LookupField::refill() {
  // The cells have to be read again first, because highlight_on takes its texts from them.
  fill_view();
  if (!failed()) highlight_on();
}

void LookupField::to_choosing() {
  mode_ = 1;
  if (text_field_) text_field_->deactivate();
  highlight_on();
}

void LookupField::to_typing() {
  // The search text belongs to choosing; it is emptied here and redrawn, so the next time in the
  // list starts with no letters.
  search_[0] = '\0';
  search_length_ = 0;
  draw_search_text();
  mode_ = 0;
  highlight_off();
  if (text_field_) text_field_->activate();
}

int16_t LookupField::lookup_run() {
  if (failed()) return 0;
  if (mode_ == 0 && text_field_) text_field_->activate();
  show_hint(kLookupHint);
  for (;;) {
    const KeyCode key = read_key_help(kHelpLookup);
    int16_t done = 0;
    if (key == kKeyTab) {
      if (mode_ == 0)
        to_choosing();
      else
        to_typing();
    } else if (key == kKeyEsc) {
      if (text_field_) text_field_->deactivate();
      clear_hint();
      return 0;
    } else if (mode_ == 1) {
      done = choosing_key(key);
    } else if (key == kKeyEnter) {
      const char* typed = text_field_ ? text_field_->get_value() : "";
      // Enter on an empty line is a switch to the list, not an answer.
      if (typed[0] == '\0') {
        to_choosing();
      } else {
        // Enter finishes the lookup even if the typed key is in no record: found_ is then -1,
        // while lookup_result_text still gives the typed text.
        search_typed_value();
        if (text_field_) text_field_->deactivate();
        done = 1;
      }
    } else if (text_field_) {
      text_field_->handle_key(key);
    }
    // Tested before done, so a table error during the last key gives 0 even when Enter had set
    // done to 1.
    if (failed()) {
      clear_hint();
      return 0;
    }
    if (done == 1) {
      clear_hint();
      return 1;
    }
  }
}

namespace {

using ListStep = ListMove (ListWindow::*)();

// The move of a navigation key, or null for the other keys.
ListStep navigation(KeyCode key) {
  switch (key) {
    case kKeyUp: return &ListWindow::up;
    case kKeyDown: return &ListWindow::down;
    case kKeyLeft: return &ListWindow::left;
    case kKeyRight: return &ListWindow::right;
    case kKeyPgUp: return &ListWindow::page_up;
    case kKeyPgDn: return &ListWindow::page_down;
    case kKeyHome: return &ListWindow::home;
    case kKeyEnd: return &ListWindow::end;
    default: return nullptr;
  }
}

}  // namespace

// Takes the moved list separately because highlight_off must still see the old row in list_;
// assigning first would leave the old entry lit and draw the new one plain.
void LookupField::apply(const ListWindow& moved, ListMove move) {
  if (move == ListMove::kRefused) {
    beep();
    return;
  }
  highlight_off();
  list_ = moved;
  if (move == ListMove::kScrolled)
    refill();
  else
    highlight_on();
}

int16_t LookupField::choosing_key(KeyCode key) {
  if (key == kKeyEnter) return 1;
  if (const ListStep step = navigation(key)) {
    search_[0] = '\0';  // a move starts the typed search afresh
    search_length_ = 0;
    ListWindow moved = list_;
    // The step changes moved while the arguments are evaluated, so apply receives the list after
    // the move. On a refusal the copy is dropped and list_ stays as it was.
    apply(moved, (moved.*step)());
  } else if (key == kKeyDel) {
    if (list_.count() == 0) return 0;
    // The highlight goes off while list_ still names the old entry. The refill below runs whether
    // or not the entry was deleted, so a "no" also brings the highlight back.
    highlight_off();
    lookup_delete_entry();
    if (failed()) return 0;
    refill();
  } else if (key >= 32 && (key < 128 || key >= 256)) {
    // Control keys and the other extended keys (function keys, Ins) do not search.
    incremental_search(key);
  }
  if (!failed() && search_length_ != drawn_length_) draw_search_text();
  return 0;
}

void LookupField::incremental_search(KeyCode key) {
  if (list_.count() <= 0) return;
  // search_ has 40 bytes, one of them for the terminator, and letters beyond the key's width could
  // match nothing.
  const uint16_t limit = key_width() < 39 ? key_width() : 39;
  // A key of 256 or more carries two bytes and goes in low byte first: 0xB0C4 is stored as C4,
  // then B0. Both must fit, or the key is ignored, so that no half character is left behind.
  const uint16_t n = key >= 256 ? 2 : 1;
  if (search_length_ + n > limit) return;
  const uint16_t before = search_length_;
  search_[search_length_++] = static_cast<char>(key & 0xFF);
  if (n == 2) search_[search_length_++] = static_cast<char>(key >> 8);
  search_[search_length_] = '\0';

  const FieldHandle key_field = columns_[0].field_number;
  char found_key[256] = {};
  RecordNumber number = 0;
  short result = put_alpha(table_.record(), key_field, search_);
  if (result == 0) result = search_field(table_.table(), table_.record(), key_field, 2);
  // Not found is no refusal here: the record the search stopped at is read and its first
  // search_length_ bytes are compared with the typed ones, so "AB" accepts a key "ABC". These
  // codes do not go through check(), so an error costs only the last character and the lookup goes
  // on.
  if ((result == 0 || result == kEngineNotFound) && record_get(table_.table(), table_.record()) == 0 &&
      get_alpha(table_.record(), key_field, static_cast<short>(key_width() + 1), found_key) == 0 &&
      std::strncmp(found_key, search_, search_length_) == 0 && record_number(table_.table(), &number) == 0 &&
      number >= 1 && number <= list_.count()) {
    ListWindow moved = list_;
    // Record numbers count from 1 and list positions from 0.
    apply(moved, moved.show(number - 1));
    return;
  }
  // No key goes on with these letters: the last one is dropped again.
  search_length_ = before;
  search_[search_length_] = '\0';
}

// Converts the text by the type of the key column and puts it into the record buffer for a search.
// It returns the engine's code without reporting it; the callers treat a non-zero code as a key
// that no record has.
short LookupField::put_key(const char* text) {
  const FieldHandle f = columns_[0].field_number;
  switch (columns_[0].type) {
    case 'A': return put_alpha(table_.record(), f, text);
    case 'S': return put_short(table_.record(), f, static_cast<short>(text_to_long(text)));
    case 'D': {
      DateValue date = 0;
      short code = date_from_text(text, &date);
      return code ? code : put_date(table_.record(), f, date);
    }
    default: return put_double(table_.record(), f, std::strtod(text, nullptr));
  }
}

void LookupField::search_typed_value() {
  // Set first, so that each early return below means "no such entry".
  found_ = -1;
  const char* typed = text_field_ ? text_field_->get_value() : "";
  // A text that cannot be put into the key field is in no record.
  if (put_key(typed) != 0) return;
  short result = search_field(table_.table(), table_.record(), columns_[0].field_number, 0);
  // A missing key is an ordinary outcome and does not fail the lookup; other error codes go
  // through check() and do.
  if (result == kEngineNotFound) return;
  if (!check(result)) return;
  RecordNumber number = 0;
  if (!check(record_number(table_.table(), &number))) return;
  found_ = number - 1;
}

int32_t LookupField::lookup_result_position() {
  if (mode_ == 1) return list_.count() > 0 ? list_.current() : -1;
  if (failed()) return -1;
  // Searches afresh in typing mode, so the position fits the text now on the input line even if
  // lookup_run did not end with Enter.
  search_typed_value();
  return found_;
}

const char* LookupField::lookup_result_text() {
  // Points into the cell itself, which the next fill_view overwrites; a caller that needs the text
  // longer has to copy it.
  if (mode_ == 1) return list_.count() > 0 ? columns_[0].cell(list_.row()) : "";
  return text_field_ ? text_field_->get_value() : "";
}

int16_t LookupField::lookup_delete_entry() {
  if (failed()) return 0;
  bool confirmed = false;
  {
    // The inner block ends the question window's life before the deletion starts and before an
    // error can be shown.
    ScopedWindow question(150, 200, 300, 100, kRed, kLookupStyle);
    question.open();
    window_text(question.get(), 30, 40, "是否决定删除[y/n] ? ", kWhite);
    for (;;) {
      const KeyCode key = read_key_help(kHelpLookup);
      if (key == 'y' || key == 'Y') {
        confirmed = true;
        break;
      }
      if (key == 'n' || key == 'N' || key == kKeyEsc) break;
    }
  }
  if (!confirmed) return 0;
  if (mode_ == 1 && list_.count() <= 0) return 0;

  char key_text[256];
  // Copied, since the cell and the input line are both owned elsewhere and a deleter gets the text
  // as a plain pointer.
  copy_text(key_text, sizeof key_text, mode_ == 1 ? columns_[0].cell(list_.row()) : lookup_result_text());
  if (deleter_) {
    // The deleter's own unit of work deletes the record; the list is one entry shorter.
    if (!deleter_(deleter_context_, key_text)) return 0;
    list_.entry_removed();
    return 1;
  }
  // The key goes in by the key field's own type, so number and date keys can be deleted too.
  short result = put_key(key_text);
  if (result == 0)
    result = search_field(table_.table(), table_.record(), columns_[0].field_number, 0);
  else
    result = kEngineNotFound;
  if (result == kEngineNotFound) {
    show_error(kEngineNotFound);  // the entry vanished meanwhile; the lookup goes on
    return 0;
  }
  if (!check(result)) return 0;
  if (!check(record_delete(table_.table()))) return 0;
  // Comes only after the record is gone, so a failed deletion does not shorten the list. The cells
  // still show the old view until the caller refills it.
  list_.entry_removed();
  return 1;
}
