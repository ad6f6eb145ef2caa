#include "tests/support/table_cell.h"

#include <gtest/gtest.h>

#include <cstdio>

void put_cell(RecordHandle r, FieldHandle f, const Cell& c) {
  switch (c.type) {
    case 'A': ASSERT_EQ(0, put_alpha(r, f, c.text.c_str())); break;
    case 'N': ASSERT_EQ(0, put_double(r, f, c.number)); break;
    case 'S': ASSERT_EQ(0, put_short(r, f, static_cast<short>(c.number))); break;
    case 'D': {
      DateValue d;
      ASSERT_EQ(0,
                date_encode(static_cast<short>(c.month), static_cast<short>(c.day), static_cast<short>(c.number), &d));
      ASSERT_EQ(0, put_date(r, f, d));
      break;
    }
    default: ASSERT_EQ(0, put_blank(r, f)); break;
  }
}

bool table_texts(const char* table, std::vector<std::vector<std::string>>* rows) {
  rows->clear();
  TableHandle t;
  RecordHandle b;
  if (table_open(table, &t, 0, 0) != 0) return false;
  recbuf_open(t, &b);
  short fields = 0;
  table_field_count(t, &fields);
  for (short rc = record_first(t); rc == 0; rc = record_next(t)) {
    record_get(t, b);
    std::vector<std::string> row;
    for (short f = 1; f <= fields; ++f) {
      char type[8] = {};
      field_type(t, f, sizeof type, type);
      char text[64] = {};
      if (type[0] == 'A') {
        get_alpha(b, f, sizeof text, text);
      } else if (type[0] == 'S') {
        short v = 0;
        get_short(b, f, &v);
        std::snprintf(text, sizeof text, "%d", v);
      } else if (type[0] == 'D') {
        DateValue v = 0;
        get_date(b, f, &v);
        std::snprintf(text, sizeof text, "%d", v);
      } else {
        double v = 0;
        get_double(b, f, &v);
        std::snprintf(text, sizeof text, "%g", v);
      }
      row.push_back(text);
    }
    rows->push_back(row);
  }
  table_close(t);
  return true;
}
