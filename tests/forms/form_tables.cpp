/*
 * Builds small tables through the engine for the form tests, reads counts and single fields back
 * as text, and saves screens as pictures. Tables are named by a TableId, which table_name turns
 * into the engine's name. The functions that read open the table for each call and close it again,
 * so no handle is kept between calls.
 */
#include "tests/forms/form_tables.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/host/host.h"
#include "platform/vga/vga.h"

void FormTablesTest::make_table(TableId id, const std::vector<std::string>& names,
                                const std::vector<std::string>& types, const std::vector<std::vector<Cell>>& rows,
                                bool keyed) {
  // These arrays only borrow the characters of names and types, which stay unchanged until the
  // table has been created.
  std::vector<const char*> n, t;
  for (auto& s : names) n.push_back(s.c_str());
  for (auto& s : types) t.push_back(s.c_str());
  const char* name = table_name(id);
  ASSERT_EQ(0, table_create_keyed(name, static_cast<short>(n.size()), n.data(), t.data(), keyed ? 1 : 0)) << name;
  TableHandle h;
  RecordHandle r;
  ASSERT_EQ(0, table_open(name, &h, 0, 0));
  ASSERT_EQ(0, recbuf_open(h, &r));
  for (const auto& row : rows) {
    // One buffer serves all the rows, so it is emptied first; otherwise a row with fewer cells
    // could carry over values of the row before.
    ASSERT_EQ(0, recbuf_empty(r));
    for (size_t i = 0; i < row.size(); ++i) {
      // Field handles start at 1. The wrapper is needed because a fatal failure inside put_cell
      // would only leave put_cell, and the row would still be appended.
      ASSERT_NO_FATAL_FAILURE(put_cell(r, static_cast<FieldHandle>(i + 1), row[i]));
    }
    ASSERT_EQ(0, record_append(h, r));
  }
  recbuf_close(r);
  table_close(h);
}

void FormTablesTest::make_engch(const std::vector<EngchRow>& rows) {
  std::vector<std::vector<Cell>> cells;
  for (const auto& e : rows) cells.push_back({A(e.name), A(e.kind), S(e.number), A(e.code), A(e.label)});
  make_table(kEngch, {"FieldName", "Kind", "Number", "Code", "Label"}, {"A24", "A1", "S", "A6", "A8"}, cells);
}

// Gives -1 when the table cannot be opened, which keeps that apart from an empty table's 0.
int32_t FormTablesTest::count(TableId id) {
  TableHandle h;
  RecordNumber n = -1;
  if (table_open(table_name(id), &h, 0, 0) != 0) return -1;
  table_record_count(h, &n);
  table_close(h);
  return n;
}

// "<error>" means that opening, moving to the record or reading it failed, "<blank>" that the
// field holds no value. Otherwise the first letter of the field type picks the format; dates come
// without leading zeros, such as 1997.4.3.
std::string FormTablesTest::value(TableId id, int32_t number, FieldHandle field) {
  TableHandle h;
  RecordHandle r;
  std::string out = "<error>";
  if (table_open(table_name(id), &h, 0, 0) != 0) return out;
  if (recbuf_open(h, &r) == 0) {
    char type[5] = {};
    field_type(h, field, 5, type);
    if (record_goto(h, number) == 0 && record_get(h, r) == 0) {
      short blank = 0;
      field_is_blank(r, field, &blank);
      if (blank) {
        out = "<blank>";
      } else if (type[0] == 'A') {
        char text[256] = {};
        get_alpha(r, field, sizeof text, text);
        out = text;
      } else if (type[0] == 'S') {
        short v = 0;
        get_short(r, field, &v);
        out = std::to_string(v);
      } else if (type[0] == 'D') {
        DateValue d = 0;
        short m = 0, dd = 0, y = 0;
        get_date(r, field, &d);
        date_decode(d, &m, &dd, &y);
        char text[32];
        std::snprintf(text, sizeof text, "%d.%d.%d", y, m, dd);
        out = text;
      } else {
        double v = 0;
        get_double(r, field, &v);
        char text[40];
        std::snprintf(text, sizeof text, "%.10g", v);
        out = text;
      }
    }
    recbuf_close(r);
  }
  table_close(h);
  return out;
}

void FormTablesTest::shot(const std::string& name) { save_shot(name); }

// The result of writing the picture is not checked, so a failed write does not fail a test.
void save_shot(const std::string& name) {
  const char* dir = std::getenv("STOREDOC_SHOTS");
  if (!dir) return;
  std::vector<uint8_t> indexes(640 * 480);
  vga_visible_indexes(indexes.data());
  host_write_png((std::string(dir) + "/" + name + ".png").c_str(), indexes.data(), 640, 480);
}

// Row 3 is G003 with 4.5, the date 1997.4.3 and 30. Since i is also the day of the month, the
// dates are real ones only up to n = 31.
std::vector<std::vector<Cell>> goods_rows(int n) {
  std::vector<std::vector<Cell>> rows;
  for (int i = 1; i <= n; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "G%03d", i);
    rows.push_back({A(key), A(std::string("商品") + key), N(i * 1.5), D(1997, 1 + i % 12, i), S(i * 10)});
  }
  return rows;
}
