#include "tests/support/table_cell.h"

#include <gtest/gtest.h>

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
