/*
 * Lets the user pick one record through a lookup and then scroll through its fields. The
 * constructor reads the field list, then the labels that depend on it, and draws the frame;
 * single_item_run closes the table for the lookup, opens it again at the chosen record, reads the
 * values and handles the keys. Engine errors go through check, which sets failed, and the later
 * steps return at once when it is set. The lines on the screen are the shown entries of fields
 * that start at first.
 */
#include "query/single_item_query.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "forms/field_value.h"
#include "screen/colours.h"
#include "screen/draw.h"
#include "screen/fixed_text.h"
#include "screen/key_source.h"
#include "screen/prompts.h"
#include "screen/window.h"
#include "tables/engch.h"
#include "tables/table_schema.h"

namespace {

constexpr uint8_t kPanel = kCyan, kLabel = kBlack, kValue = kYellow;

}  // namespace

SingleItemQuery::SingleItemQuery(TableId table_id_, const char* columns_)
    : opened(0),
      field_count(0),
      columns{},
      table_id(table_id_),
      position(0),
      shown(0),
      first(0),
      lookup(nullptr),
      failed(0),
      x(144),
      y(64),
      width(496),
      height(356),
      rows(19) {
  // At most six field numbers: the lookup shows no more.
  copy_text(columns, 7, columns_);
  open_table();
  read_fields();
  read_labels();
  shown = field_count < rows ? field_count : rows;
  if (!failed)
    draw_frame(kFrameSunken, static_cast<int16_t>(x + 4), static_cast<int16_t>(y + 4), static_cast<int16_t>(width - 8),
               static_cast<int16_t>(height - 8), kPanel);
}

SingleItemQuery::~SingleItemQuery() {
  if (opened) (void)table.close();
  draw_frame(kFrameRaised, 144, 50, 496, 370, kLightGrey);
}

// Nothing resets failed, so after one engine error a later single_item_run does nothing.
bool SingleItemQuery::check(ErrorCode code) {
  if (code == 0) return true;
  show_error(code);
  failed = 1;
  return false;
}

void SingleItemQuery::open_table() {
  // Set before the open is tried, so the destructor calls close whatever the outcome.
  opened = 1;
  (void)check(table.open(table_name(table_id)));
}

void SingleItemQuery::read_fields() {
  if (failed) return;
  short count = 0;
  const TableHandle t = table.table();
  if (!check(table_field_count(t, &count))) return;
  for (short n = 1; n <= count && field_count < kFormMaxFields; ++n) {
    char name[25] = {};
    if (!check(field_name(t, n, sizeof name, name))) return;
    // Skipped fields leave no gap in the array, while field_number keeps the table's own number:
    // if field 2 is skipped, fields[1] has field_number 3.
    if (std::strncmp(name, "Explain", 7) == 0) continue;
    FormField& f = fields[field_count];
    copy_text(f.name, sizeof f.name, name);
    char type[5] = {};
    if (!check(field_type(t, n, sizeof type, type))) return;
    f.type = static_cast<FieldType>(type[0]);
    f.width = display_width(type);
    f.column_width = f.width < 8 ? 8 : f.width;
    f.field_number = static_cast<uint8_t>(n);
    // One byte more than the width for the terminator, and zeroed, so the text is empty until a
    // record is read.
    f.text.reset(new char[f.width + 1u]());
    ++field_count;
  }
}

void SingleItemQuery::read_labels() {
  if (failed || !check(aux.open(table_name(kEngch)))) return;
  for (int i = 0; i < field_count; ++i) {
    FormField& f = fields[i];
    EngchEntry entry;
    // Leaves the loop and not the method, so that aux is still closed below.
    if (!check(engch_entry(aux, f.name, &entry))) break;
    take_engch_entry(entry, &f);
    std::memset(f.letters, 0, sizeof f.letters);
    if (f.field_class == FieldClass::kAddableCode)
      f.letters[0] = 1;
    else if (f.field_class == FieldClass::kDerived || f.field_class == FieldClass::kCheckedCode)
      letters_to_positions(entry.code, f.letters);
  }
  (void)check(aux.close());
}

void SingleItemQuery::read_record() {
  if (failed || !check(record_get(table.table(), table.record()))) return;
  // As the entry form reads them: a blank value shows empty, a number is made
  // in a buffer that holds any value and then rounded to fit its field.
  for (int i = 0; i < field_count; ++i) {
    if (!check(read_field_value(table.record(), fields[i].field_number, fields[i]))) return;
  }
}

// At the width of 496 there is room for 50 cells of 8 pixels: a field 60 wide is cut to 50, one 12
// wide keeps its 12.
uint16_t SingleItemQuery::value_cells(const FormField& f) const {
  const int room = (width - 96) / 8;  // from x + 88 to the panel's inner edge at x + width - 8
  return static_cast<uint16_t>(f.width < room ? f.width : room);
}

void SingleItemQuery::draw_lines() {
  for (int16_t a = 0; a < shown; ++a) {
    const FormField& f = fields[first + a];
    // Rows are 18 pixels high: the 19th starts at y + 332 and ends at y + 350, just inside the
    // frame, which ends at y + 352.
    const uint16_t top = static_cast<uint16_t>(y + 8 + 18 * a);
    // The whole line is cleared first, because a narrow value would leave the end of a wider one
    // standing after a scroll.
    fill_rect_op(static_cast<uint16_t>(x + 8), top, static_cast<uint16_t>(width - 16), 18, kPanel, 0);
    draw_text_field(static_cast<uint16_t>(x + 8), top, f.label, kLabel, kPanel, 8);
    draw_text_opaque(static_cast<uint16_t>(x + 72), top, ":", kLabel, kPanel);
    draw_text_field(static_cast<uint16_t>(x + 88), top, f.text.get(), kValue, kPanel, value_cells(f));
  }
}

void SingleItemQuery::single_item_run() {
  if (failed) return;
  // The lookup opens the table itself.
  if (!check(table.close())) return;

  lookup = new (std::nothrow) LookupField(10, table_name(table_id), columns, fields[0].label);
  if (!lookup) {
    show_error(kErrNoMemory);
    return;
  }
  int16_t chosen = lookup->lookup_run();
  // The position has to be taken before the lookup is deleted.
  if (chosen == 1) position = lookup->lookup_result_position();
  delete lookup;
  lookup = nullptr;
  if (chosen != 1) return;

  open_table();
  if (failed) return;
  // The lookup's position counts from 0 and record numbers from 1: position 4 is record 5.
  if (!check(record_goto(table.table(), position + 1))) return;
  read_record();
  if (failed) return;

  first = 0;
  draw_lines();
  show_hint("请用↑、↓键上下移动，Esc 键结束。");
  for (;;) {
    KeyCode key = read_key();
    if (key == kKeyEsc) {
      clear_hint();
      return;
    }
    if (key == kKeyUp) {
      if (first > 0) {
        --first;
        draw_lines();
      } else {
        beep();
      }
    } else if (key == kKeyDown) {
      // Keeps first + a within the fields in draw_lines. With 25 fields and 19 lines first runs
      // from 0 to 6; with 19 fields or fewer both keys only beep.
      if (first + shown < field_count) {
        ++first;
        draw_lines();
      } else {
        beep();
      }
    }
  }
}
