// The table passwords built from the installation's seeds.
#include <gtest/gtest.h>

#include <string>

#include "tables/table_password.h"

namespace {

TEST(TablePassword, EachCharacterGrowsByItsPosition) {
  char out[16];
  make_table_password("aaaaaaaa", out, sizeof out);
  EXPECT_EQ(std::string("abcdefgh"), out);
  make_table_password("\xFE\xFE\xFE", out, sizeof out);
  EXPECT_EQ(std::string("\xFE\xFF\x00", 2), std::string(out));  // wraps within a byte; the NUL ends it
}

TEST(TablePassword, StaysWithinTheBuffer) {
  char out[5] = {'x', 'x', 'x', 'x', 'x'};
  make_table_password("abcdefghi", out, sizeof out);
  EXPECT_EQ(std::string("aceg"), out);
  char none[1] = {'x'};
  make_table_password("abc", none, sizeof none);
  EXPECT_EQ('\0', none[0]);
}

}  // namespace
