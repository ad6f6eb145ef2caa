#include "query/single_item_query.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "forms/value_text.h"
#include "screen/draw.h"
#include "screen/fixed_text.h"
#include "screen/key_source.h"
#include "screen/prompts.h"
#include "screen/window.h"
#include "tables/table_schema.h"

namespace {

// ENGCH field numbers.
constexpr FieldHandle kEngchName = 1, kEngchClass = 2, kEngchPick = 3, kEngchCode = 4, kEngchLabel = 5;
constexpr uint8_t kPanel = 3, kLabel = 0, kValue = 14;

uint8_t display_width(const char* type) {
  switch (type[0]) {
    case 'N':
    case '$':
    case 'D':
      return 10;
    case 'S':
      return 6;
    default: {
      int32_t w = type_width(type);
      return static_cast<uint8_t>(w < 0 ? 0 : (w > 255 ? 255 : w));
    }
  }
}

void clear_hint() {
  char blanks[225];
  std::memset(blanks, ' ', 224);
  blanks[224] = '\0';
  show_hint(blanks);
}

}  // namespace

SingleItemQuery::SingleItemQuery(TableId table_id_, const char* columns_)
    : opened(0),
      field_count(0),
      columns{},
      table_id(table_id_),
      position(0),
      table(0),
      record(0),
      aux_table(0),
      aux_record(0),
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
  if (!failed) draw_frame(kFrameSunken, static_cast<int16_t>(x + 4), static_cast<int16_t>(y + 4),
                          static_cast<int16_t>(width - 8), static_cast<int16_t>(height - 8), kPanel);
}

SingleItemQuery::~SingleItemQuery() {
  if (opened) {
    if (record_open_) (void)recbuf_close(record);
    if (table_open_) (void)table_close(table);
  }
  draw_frame(kFrameRaised, 144, 50, 496, 370, 7);
}

bool SingleItemQuery::check(ErrorCode code) {
  if (code == 0) return true;
  show_error(code);
  failed = 1;
  return false;
}

void SingleItemQuery::open_table() {
  opened = 1;
  if (!check(table_open(table_name(table_id), &table, 0, 0))) return;
  table_open_ = true;
  if (check(recbuf_open(table, &record))) record_open_ = true;
}

void SingleItemQuery::read_fields() {
  if (failed) return;
  short count = 0;
  if (!check(table_field_count(table, &count))) return;
  for (short n = 1; n <= count && field_count < kFormMaxFields; ++n) {
    char name[25] = {};
    if (!check(field_name(table, n, sizeof name, name))) return;
    if (std::strncmp(name, "Explain", 7) == 0) continue;
    FormField& f = fields[field_count];
    copy_text(f.name, sizeof f.name, name);
    char type[5] = {};
    if (!check(field_type(table, n, sizeof type, type))) return;
    f.type = type[0];
    f.width = display_width(type);
    f.column_width = f.width < 8 ? 8 : f.width;
    f.field_number = static_cast<uint8_t>(n);
    f.text.reset(new char[f.width + 1u]());
    ++field_count;
  }
}

void SingleItemQuery::read_labels() {
  if (failed) return;
  if (!check(table_open(table_name(kEngch), &aux_table, 0, 0))) return;
  if (check(recbuf_open(aux_table, &aux_record))) {
    for (int i = 0; i < field_count; ++i) {
      FormField& f = fields[i];
      if (!check(put_alpha(aux_record, kEngchName, f.name)) ||
          !check(search_field(aux_table, aux_record, kEngchName, 0)) || !check(record_get(aux_table, aux_record)))
        break;
      char field_class[2] = {};
      char letters[7] = {};
      short pick = 0;
      if (!check(get_alpha(aux_record, kEngchClass, sizeof field_class, field_class)) ||
          !check(get_short(aux_record, kEngchPick, &pick)) ||
          !check(get_alpha(aux_record, kEngchCode, sizeof letters, letters)) ||
          !check(get_alpha(aux_record, kEngchLabel, sizeof f.label, f.label)))
        break;
      f.field_class = field_class[0];
      f.pick_table = pick;
      std::memset(f.spec, 0, sizeof f.spec);
      if (f.field_class == 'Z') f.spec[0] = 1;
      else if (f.field_class == 'X' || f.field_class == 'G') convert_spec(letters, f.spec);
    }
    (void)check(recbuf_close(aux_record));
  }
  (void)check(table_close(aux_table));
}

void SingleItemQuery::read_record() {
  if (failed || !check(record_get(table, record))) return;
  for (int i = 0; i < field_count; ++i) {
    FormField& f = fields[i];
    char* text = f.text.get();
    const size_t size = f.width + 1u;
    short blank = 0;
    if (f.type != 'A' && !check(field_is_blank(record, f.field_number, &blank))) return;
    if (blank) {
      // A value that was never entered shows empty, as the form shows it.
      text[0] = '\0';
      continue;
    }
    // Every text is made in a buffer that holds any value, then cut to the field.
    char buffer[48] = {};
    switch (f.type) {
      case 'N':
      case '$':
        if (!check(get_double(record, f.field_number, &f.number))) return;
        format_number_fitting(f.number, f.width, buffer, sizeof buffer);
        break;
      case 'D': {
        short month = 0, day = 0, year = 0;
        if (!check(get_date(record, f.field_number, &f.date)) || !check(date_decode(f.date, &month, &day, &year)))
          return;
        format_date_form(full_year(year), month, day, buffer, sizeof buffer);
        break;
      }
      case 'S':
        if (!check(get_short(record, f.field_number, &f.short_value))) return;
        std::snprintf(buffer, sizeof buffer, "%d", f.short_value);
        break;
      default:
        if (!check(get_alpha(record, f.field_number, static_cast<short>(size), text))) return;
        continue;
    }
    copy_text(text, size, buffer);
  }
}

uint16_t SingleItemQuery::value_cells(const FormField& f) const {
  const int room = (width - 96) / 8;  // from x + 88 to the panel's inner edge at x + width - 8
  return static_cast<uint16_t>(f.width < room ? f.width : room);
}

void SingleItemQuery::draw_lines() {
  for (int16_t a = 0; a < shown; ++a) {
    const FormField& f = fields[first + a];
    const uint16_t top = static_cast<uint16_t>(y + 8 + 18 * a);
    fill_rect_op(static_cast<uint16_t>(x + 8), top, static_cast<uint16_t>(width - 16), 18, kPanel, 0);
    draw_text_field(static_cast<uint16_t>(x + 8), top, f.label, kLabel, kPanel, 8);
    draw_text_opaque(static_cast<uint16_t>(x + 72), top, ":", kLabel, kPanel);
    draw_text_field(static_cast<uint16_t>(x + 88), top, f.text.get(), kValue, kPanel, value_cells(f));
  }
}

void SingleItemQuery::single_item_run() {
  if (failed) return;
  // The lookup opens the table itself.
  if (record_open_) (void)check(recbuf_close(record));
  record_open_ = false;
  if (table_open_) (void)check(table_close(table));
  table_open_ = false;
  if (failed) return;

  lookup = new (std::nothrow) LookupField(10, table_name(table_id), columns, fields[0].label);
  if (!lookup) {
    show_error(kErrNoMemory);
    return;
  }
  int16_t chosen = lookup->lookup_run();
  if (chosen == 1) position = lookup->lookup_result_position();
  delete lookup;
  lookup = nullptr;
  if (chosen != 1) return;

  open_table();
  if (failed) return;
  if (!check(record_goto(table, position + 1))) return;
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
      if (first + shown < field_count) {
        ++first;
        draw_lines();
      } else {
        beep();
      }
    }
  }
}
