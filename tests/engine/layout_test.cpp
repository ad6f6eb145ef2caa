// The layouts the installation expects: a table opened by a name whose
// expected layout its fields do not match - another table's file put in its
// place - is refused with 81; the layouts file is read line by line.
#include <fstream>

#include "tests/engine/engine_fixture.h"

namespace {

class LayoutTest : public EngineTest {
 protected:
  void TearDown() override {
    engine_forget_layouts();
    EngineTest::TearDown();
  }
};

TEST_P(LayoutTest, TableOfAnotherLayoutInItsPlaceIsRefused) {
  make_table("GOODS", true);  // Code:A8 Price:N Count:S Day:D
  const char* names[] = {"Note", "Goods"};
  const char* types[] = {"A10", "A8"};
  ASSERT_EQ(0, table_create_keyed(name("NOTES").c_str(), 2, names, types, 1));
  ASSERT_EQ(0, engine_expect_layout(name("GOODS").c_str(), "Code:A8,Price:N,Count:S,Day:D"));
  ASSERT_EQ(0, engine_expect_layout(name("NOTES").c_str(), "Note:A10,Goods:A8"));
  TableHandle t;
  ASSERT_EQ(0, table_open(name("GOODS").c_str(), &t, 0, 0));
  ASSERT_EQ(0, table_close(t));
  // The notes' file in the place of GOODS.
  ASSERT_EQ(0, table_copy(name("NOTES").c_str(), name("GOODS").c_str()));
  t = 7;
  EXPECT_EQ(kEngineStructureDiffers, table_open(name("GOODS").c_str(), &t, 0, 0));
  EXPECT_EQ(0, t);
  // Nothing stays open of it: it can be put right.
  EXPECT_EQ(0, table_delete(name("GOODS").c_str()));
  make_table("GOODS", true);
  ASSERT_EQ(0, table_open(name("GOODS").c_str(), &t, 0, 0));
  EXPECT_EQ(0, table_close(t));
  // A table without an expected layout opens whatever it holds.
  ASSERT_EQ(0, table_copy(name("NOTES").c_str(), name("OTHER").c_str()));
  ASSERT_EQ(0, table_open(name("OTHER").c_str(), &t, 0, 0));
  EXPECT_EQ(0, table_close(t));
}

TEST_P(LayoutTest, LayoutsFileNamesEachTableWithItsFields) {
  make_table("GOODS", true);
  const std::string file = dir_ + "/layouts";
  std::ofstream(file) << "# comment\n" << name("GOODS") << " Code:A8 Price:N Count:S Day:S\n";
  ASSERT_EQ(0, engine_load_layouts(file.c_str()));
  TableHandle t;
  EXPECT_EQ(kEngineStructureDiffers, table_open(name("GOODS").c_str(), &t, 0, 0));
  engine_forget_layouts();
  std::ofstream(file) << name("GOODS") << " Code:A8 Price:N Count:S Day:D\n";
  ASSERT_EQ(0, engine_load_layouts(file.c_str()));
  ASSERT_EQ(0, table_open(name("GOODS").c_str(), &t, 0, 0));
  EXPECT_EQ(0, table_close(t));
  std::ofstream(file) << "NAME-WITHOUT-FIELDS\n";
  EXPECT_EQ(kEngineTableCorrupt, engine_load_layouts(file.c_str()));
  EXPECT_EQ(kEngineFileNotFound, engine_load_layouts((dir_ + "/none").c_str()));
}

INSTANTIATE_TEST_SUITE_P(Backends, LayoutTest, STOREDOC_BACKENDS);

}  // namespace
