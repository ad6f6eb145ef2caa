// The demo installation built from data/tables: every field known to ENGCH,
// report labels found by the prefix rule, the layouts the program relies on,
// kind letters in use and the codes, goods and totals agreeing with each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/encoding.h"
#include "platform/engine/engine.h"
#include "tables/table_directory.h"
#include "tests/support/fixture.h"
#include "tools/install/install_tables.h"
#include "tools/table/cell_value.h"

namespace {

// One installed table read fully into memory. names, types and the cells of each row share the
// same 0-based order, while the engine and the bounds below count fields from 1.
struct LoadedTable {
  std::string dir;  // "SYSTEM/", "CODE/", "DATA/" or ""
  std::vector<std::string> names, types;
  std::vector<std::vector<std::string>> rows;  // UTF-8 cells
  int field(const std::string& name) const {
    auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
  }
};

// One ENGCH record, which describes a field. kind selects the rule the field follows, number names
// another table by its id, and the letters in code name field positions, 'A' being the first.
struct Engch {
  std::string name, kind, code, label;  // label in GB2312
  int number = 0;
};

struct Installation {
  TempDir dir;
  std::map<std::string, LoadedTable> tables;
  // The order matters, because prefix_match() takes the first record that fits; by_name serves the
  // exact lookups.
  std::vector<Engch> engch;  // in table order
  std::map<std::string, Engch> by_name;
  std::string error;
};

// Built once by SetUpTestSuite and shared by all tests of the suite, which only read it.
Installation* g_inst = nullptr;

// Copies a table's layout and cells into t. The first engine error stops the loops through rc and
// is reported with the path; t may then be partly filled and must not be used.
bool load_table(const std::string& path, LoadedTable* t, std::string* error) {
  TableHandle h;
  short rc = table_open(path.c_str(), &h, 0, 0);
  if (rc) {
    *error = path + ": open " + std::to_string(rc);
    return false;
  }
  RecordHandle r;
  rc = recbuf_open(h, &r);
  short count = 0;
  RecordNumber records = 0;
  if (rc == 0) rc = table_field_count(h, &count);
  if (rc == 0) rc = table_record_count(h, &records);
  // Engine fields and records are numbered from 1, hence the f - 1 when the stored types are used.
  for (short f = 1; rc == 0 && f <= count; ++f) {
    char name[32] = {}, type[8] = {};
    rc = field_name(h, f, 25, name);
    if (rc == 0) rc = field_type(h, f, 5, type);
    t->names.push_back(name);
    t->types.push_back(type);
  }
  for (RecordNumber n = 1; rc == 0 && n <= records; ++n) {
    rc = record_goto(h, n);
    if (rc == 0) rc = record_get(h, r);
    std::vector<std::string> row;
    for (short f = 1; rc == 0 && f <= count; ++f) {
      std::string cell;
      rc = get_cell(r, f, t->types[f - 1].c_str(), &cell);
      row.push_back(cell);
    }
    t->rows.push_back(row);
  }
  recbuf_close(r);
  table_close(h);
  if (rc) *error = path + ": read " + std::to_string(rc);
  return rc == 0;
}

std::string gb(const std::string& utf8) {
  std::string out;
  utf8_to_gb2312(utf8, &out);
  return out;
}

// Installs the demo tables once for the suite and offers the lookups that the tests share.
class DemoData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(0, engine_init());
    g_inst = new Installation;
    std::string data = source_path("data/tables");
    ASSERT_TRUE(install_tables(data, g_inst->dir.path(), "Pw1-demo", "Pw2-demo9", &g_inst->error)) << g_inst->error;
    // The source files decide which tables are loaded, and each is opened from the directory of
    // its category. A table installed elsewhere therefore fails here.
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
      TableSource source;
      ASSERT_TRUE(read_table_source(entry.path().string(), &source, &g_inst->error)) << g_inst->error;
      LoadedTable t;
      t.dir = category_directory(source.category);
      ASSERT_TRUE(load_table(g_inst->dir.path() + "/" + t.dir + source.name, &t, &g_inst->error)) << g_inst->error;
      g_inst->tables[source.name] = t;
    }
    const LoadedTable& e = g_inst->tables.at("ENGCH");
    for (const auto& row : e.rows) {
      // The columns are name, kind, number, code and label, so number moves to the end here. An
      // empty number cell becomes 0, as stoi would throw on it.
      Engch x{row[0], row[1], row[3], gb(row[4]), row[2].empty() ? 0 : std::stoi(row[2])};
      g_inst->engch.push_back(x);
      g_inst->by_name[x.name] = x;
    }
  }
  static void TearDownTestSuite() {
    // Deleting the installation also removes its temporary directory.
    delete g_inst;
    g_inst = nullptr;
    engine_exit();
  }
  const LoadedTable& table(const std::string& name) { return g_inst->tables.at(name); }
  const Engch* entry(const std::string& name) {
    auto it = g_inst->by_name.find(name);
    return it == g_inst->by_name.end() ? nullptr : &it->second;
  }
  // The label rule of the reports: the first ENGCH record whose name begins with
  // the field name less its last character, else the last record.
  const Engch& prefix_match(const std::string& field) {
    // For "Radio0" the first five characters, "Radio", are compared; for "Radio" itself only
    // "Radi". An earlier record that shares this prefix would win.
    size_t prefix = field.empty() ? 0 : field.size() - 1;
    for (const Engch& e : g_inst->engch)
      if (std::strncmp(field.c_str(), e.name.c_str(), prefix) == 0) return e;
    return g_inst->engch.back();
  }
  // "A24" gives 24; a type that does not start with 'A' has no width and gives 0.
  static int width(const std::string& type) { return type[0] == 'A' ? std::stoi(type.substr(1)) : 0; }
  // Field i (1-based) of a pick or code table named by its TableId.
  const LoadedTable& by_id(int id) {
    std::string entry = table_name(static_cast<TableId>(id));
    // Entries may start with a category digit from 1 to 3, which is not part of the table's name.
    std::string name = (entry[0] >= '1' && entry[0] <= '3') ? entry.substr(1) : entry;
    return table(name);
  }
};

const char* const kInventory[] = {"STORE", "INCOSTOR", "OUPTSTOR", "LACKGOOD", "LOSTSTOR"};

TEST_F(DemoData, EveryTableOfTheDirectoryIsInstalledInItsDirectory) {
  reset_table_directory();
  for (int id = 0; id <= kChangeFlags; ++id) {
    std::string entry = table_name(static_cast<TableId>(id));
    char digit = entry[0];
    std::string name = (digit >= '1' && digit <= '3') ? entry.substr(1) : entry;
    ASSERT_TRUE(g_inst->tables.count(name)) << name;
    // An entry without a category digit is looked up as category '0'.
    EXPECT_EQ(category_directory(digit >= '1' && digit <= '3' ? digit : '0'), table(name).dir) << name;
  }
  const LoadedTable& config = table("CONFIG");
  ASSERT_GE(config.rows.size(), 5u);
  // Rows and cells count from 0 here: these are the second fields of the third, fourth and fifth
  // records.
  EXPECT_EQ("SYSTEM/", config.rows[2][1]);
  EXPECT_EQ("CODE/", config.rows[3][1]);
  EXPECT_EQ("DATA/", config.rows[4][1]);
  EXPECT_TRUE(std::filesystem::is_directory(g_inst->dir.file("FLOPPY")));
}

TEST_F(DemoData, EveryFieldHasAnEngchEntryWithALabel) {
  for (const auto& [name, t] : g_inst->tables) {
    EXPECT_LE(t.names.size(), 35u) << name;
    for (const std::string& f : t.names) {
      const Engch* e = entry(f);
      ASSERT_NE(nullptr, e) << name << "." << f;
      EXPECT_FALSE(e->label.empty()) << f;
      // The size is in GB2312 bytes, so 8 leaves room for four Chinese characters.
      EXPECT_LE(e->label.size(), 8u) << f;
      EXPECT_LE(e->code.size(), 6u) << f;
    }
  }
  // These names head computed result columns. The loop above covers only fields of tables, so it
  // would not notice if they were missing.
  for (const char* result : {"Radio", "ChgNum", "ChgRadio"}) EXPECT_NE(nullptr, entry(result)) << result;
}

TEST_F(DemoData, ReportLabelsFindEachFieldsOwnEntry) {
  std::vector<std::pair<std::string, std::string>> cases;  // field name in a report, its own ENGCH name
  for (const auto& [name, t] : g_inst->tables)
    for (const std::string& f : t.names) cases.push_back({f, f});
  // Result columns of the statistics: counted fields and the share and change columns, suffixed 0 and 1.
  for (const char* inv : kInventory) {
    // Number columns appear in results with a digit added. The prefix rule drops that digit and so
    // compares the whole field name, which must lead to the field's own record and not to an
    // earlier one with a longer name.
    const LoadedTable& t = table(inv);
    for (size_t i = 0; i < t.names.size(); ++i)
      if (t.types[i] == "N" || t.types[i] == "$")
        for (const char* digit : {"0", "1"}) cases.push_back({t.names[i] + digit, t.names[i]});
  }
  for (const char* base : {"Radio", "ChgNum", "ChgRadio"})
    for (const char* digit : {"0", "1"}) cases.push_back({std::string(base) + digit, base});
  for (const auto& [field, own] : cases) {
    // A one-character name leaves an empty prefix, which matches the very first record.
    EXPECT_GE(field.size(), 2u) << field;
    // The suffix digit counts too. The limit equals the A24 width of the name field in ENGCH.
    EXPECT_LE(field.size(), 24u) << field;
    EXPECT_EQ(own, prefix_match(field).name) << "the report label of " << field;
  }
}

TEST_F(DemoData, BoundFieldLayoutsHold) {
  struct Bound {
    const char* table;
    int field;
    const char* type;  // a type string, or "A" with max_width
    int max_width;
  };
  const Bound bounds[] = {
      {"INCOSTOR", 1, "A", 35}, {"INCOSTOR", 2, "A", 14}, {"INCOSTOR", 5, "N", 0},   {"INCOSTOR", 6, "N", 0},
      {"INCOSTOR", 7, "N", 0},  {"INCOSTOR", 8, "D", 0},  {"INCOSTOR", 9, "D", 0},   {"OUPTSTOR", 1, "A", 35},
      {"OUPTSTOR", 2, "A", 14}, {"OUPTSTOR", 5, "N", 0},  {"OUPTSTOR", 6, "N", 0},   {"OUPTSTOR", 7, "N", 0},
      {"OUPTSTOR", 8, "D", 0},  {"OUPTSTOR", 9, "D", 0},  {"LOSTSTOR", 1, "A", 35},  {"STORE", 1, "A", 14},
      {"STORE", 2, "A", 24},    {"STORE", 3, "A", 16},    {"STORE", 4, "A", 8},      {"STORE", 5, "A", 8},
      {"STORE", 6, "A", 24},    {"STORE", 7, "N", 0},     {"STORE", 8, "A", 16},     {"LACKGOOD", 1, "A", 14},
      {"LACKGOOD", 2, "A", 24}, {"LACKGOOD", 3, "A", 16}, {"LACKGOOD", 4, "A", 8},   {"LACKGOOD", 5, "N", 0},
      {"LACKGOOD", 6, "N", 0},  {"LACKGOOD", 7, "N", 0},  {"LACKGOOD", 8, "D", 0},   {"GOODS", 1, "A", 14},
      {"GOODS", 2, "A", 24},    {"GOODS", 3, "A", 16},    {"GOODS", 5, "A", 8},      {"GOODS", 6, "A", 8},
      {"GOODS", 10, "N", 0},    {"GOODS", 14, "A", 24},   {"ENGCH", 1, "A24", 0},    {"ENGCH", 2, "A1", 0},
      {"ENGCH", 3, "S", 0},     {"ENGCH", 4, "A6", 0},    {"ENGCH", 5, "A8", 0},     {"SEACOND", 1, "S", 0},
      {"SSEACOND", 1, "S", 0},  {"STACOND", 1, "S", 0},   {"STACOND", 3, "A3", 0},   {"STACOND", 4, "A4", 0},
      {"STACOND", 5, "A3", 0},  {"CONFIG", 2, "A", 24},   {"CHANFLAG", 2, "A40", 0}, {"ORGANIZE", 1, "A", 128},
  };
  for (const Bound& b : bounds) {
    const LoadedTable& t = table(b.table);
    ASSERT_GE(static_cast<int>(t.types.size()), b.field) << b.table;
    const std::string& type = t.types[b.field - 1];
    if (std::strcmp(b.type, "A") == 0) {
      EXPECT_EQ('A', type[0]) << b.table << " field " << b.field;
      EXPECT_LE(width(type), b.max_width) << b.table << " field " << b.field;
    } else {
      EXPECT_EQ(b.type, type) << b.table << " field " << b.field;
    }
  }
  for (int f = 9; f <= 22; ++f) EXPECT_EQ("N", table("STORE").types[f - 1]) << "STORE field " << f;
  for (const char* t : {"SEACOND", "SSEACOND", "STACOND"}) EXPECT_GE(width(table(t).types[1]), 36) << t;
  for (const char* t : {"SEACOND", "SSEACOND"})
    for (int f : {3, 4}) EXPECT_GE(width(table(t).types[f - 1]), 35) << t;
  for (const char* t : {"INCOSTOR", "OUPTSTOR"})
    for (int f = 0; f < 9; ++f) EXPECT_NE(0u, table(t).names[f].rfind("Explain", 0)) << t;
  // Every report line fits in 720 bytes; alpha columns keep whole border characters.
  for (const auto& [name, t] : g_inst->tables) {
    int line = 8;
    for (const std::string& type : t.types) {
      int w = type[0] == 'A' ? std::max(width(type), 8) : 10;
      EXPECT_TRUE(w <= 80 && w % 2 == 0) << name << " " << type;
      line += 2 + w;
    }
    EXPECT_LE(line, 720) << name;
  }
}

TEST_F(DemoData, EveryKindLetterIsUsedAndFitsItsField) {
  std::set<char> used;
  for (const auto& [name, t] : g_inst->tables) {
    for (size_t i = 0; i < t.names.size(); ++i) {
      const Engch& e = *entry(t.names[i]);
      if (e.kind.empty()) continue;
      char k = e.kind[0];
      used.insert(k);
      // Kind Y works on a pair of neighbours: the field itself is a number, and the next one must
      // exist and be "N" or "$".
      if (k == 'Y') {
        ASSERT_LT(i + 1, t.names.size()) << name << "." << t.names[i];
        EXPECT_TRUE(t.types[i] == "N" && (t.types[i + 1] == "N" || t.types[i + 1] == "$")) << name << "." << t.names[i];
      }
      if (k == 'Z' || k == 'G' || k == 'X') {
        EXPECT_TRUE(e.number >= 0 && e.number <= kChangeFlags) << e.name;
        const LoadedTable& pick = by_id(e.number);
        // Kind Z always looks in the first field of the other table. G and X name the field by the
        // first letter of their code, so 'C' means field 3.
        int key = k == 'Z' ? 1 : e.code[0] - 'A' + 1;
        ASSERT_TRUE(key >= 1 && key <= static_cast<int>(pick.names.size())) << e.name;
        // Only the type letter is compared; the widths of text fields may differ.
        EXPECT_EQ(t.types[i][0], pick.types[key - 1][0]) << e.name;
      }
      if (k == 'A') {
        EXPECT_EQ(3u, e.code.size()) << e.name;
      }
    }
  }
  // The demo data must use each of these kinds at least once, so that none goes without an
  // example.
  for (char k : std::string("XMAZGPEY")) EXPECT_TRUE(used.count(k)) << "kind " << k;
}

TEST_F(DemoData, FormsDeriveAndComputeFromTheRightFields) {
  // The tables that the record entry form edits: derived fields find their key,
  // computed fields multiply number fields.
  for (const char* name : {"INCOSTOR", "OUPTSTOR", "LOSTSTOR", "NAMECARD", "MANDAILY"}) {
    const LoadedTable& t = table(name);
    for (size_t i = 0; i < t.names.size(); ++i) {
      const Engch& e = *entry(t.names[i]);
      // The code of a derived field has two letters. With "CB", the value comes from the third
      // field of the other table, and the key stands in the second field of this record. That key
      // must be of kind G and point to the same table.
      if (e.kind == "X") {
        ASSERT_EQ(2u, e.code.size()) << e.name;
        // The type is unsigned, so a letter below 'A' wraps to a huge position and fails the range
        // check below.
        size_t key_pos = e.code[1] - 'A';
        ASSERT_LT(key_pos, t.names.size()) << e.name;
        const Engch& key = *entry(t.names[key_pos]);
        EXPECT_EQ("G", key.kind) << name << "." << e.name;
        EXPECT_EQ(e.number, key.number) << name << "." << e.name;
      }
      if (e.kind == "A") {
        // The first two letters of a computed field's code are its factors, and both must be
        // number fields of the same table. The third letter is not a position and is checked by
        // range only.
        for (int op = 0; op < 2; ++op) {
          size_t pos = e.code[op] - 'A';
          ASSERT_LT(pos, t.names.size()) << e.name;
          EXPECT_EQ("N", t.types[pos]) << name << "." << e.name;
        }
        EXPECT_TRUE(e.code[2] >= 'A' && e.code[2] <= 'D') << e.name;
      }
    }
  }
}

TEST_F(DemoData, CodesGoodsAndDerivedValuesExistWhereTheyPoint) {
  for (const auto& [name, t] : g_inst->tables) {
    for (size_t i = 0; i < t.names.size(); ++i) {
      const Engch& e = *entry(t.names[i]);
      if (e.kind != "Z" && e.kind != "G") continue;
      const LoadedTable& pick = by_id(e.number);
      // This position counts from 0, while the kind letter test counts the same keys from 1.
      size_t key = e.kind == "Z" ? 0 : e.code[0] - 'A';
      std::set<std::string> keys;
      for (const auto& row : pick.rows) keys.insert(row[key]);
      // Empty cells are allowed; any value that is present must exist in the table it points to.
      for (const auto& row : t.rows)
        if (!row[i].empty()) {
          EXPECT_TRUE(keys.count(row[i])) << name << "." << t.names[i] << " = " << row[i];
        }
    }
    // A derived field holds what its source holds for the record's key.
    for (size_t i = 0; i < t.names.size(); ++i) {
      const Engch& x = *entry(t.names[i]);
      if (x.kind != "X") continue;
      for (size_t k = 0; k < t.names.size(); ++k) {
        const Engch& g = *entry(t.names[k]);
        // The key field is recognised by its kind and table number instead of the second code
        // letter. Every G field for the same table is therefore checked.
        if (g.kind != "G" || g.number != x.number) continue;
        const LoadedTable& pick = by_id(x.number);
        for (const auto& row : t.rows) {
          // All source records with the key are compared, so duplicates must agree. A key without
          // a source passes here, but the loop above reports it unless it is empty.
          for (const auto& source : pick.rows)
            if (source[g.code[0] - 'A'] == row[k]) {
              EXPECT_EQ(source[x.code[0] - 'A'], row[i]) << name << "." << t.names[i] << " of " << row[k];
            }
        }
      }
    }
  }
}

TEST_F(DemoData, StockAgreesWithTheNotesAndShowsEveryAlarm) {
  const LoadedTable& s = table("STORE");
  std::map<std::string, double> in, out;
  // Sums the sixth field of the notes by their second field, which is matched below with the first
  // field of STORE. An empty quantity would make stod throw.
  for (const auto& row : table("INCOSTOR").rows) in[row[1]] += std::stod(row[5]);
  for (const auto& row : table("OUPTSTOR").rows) out[row[1]] += std::stod(row[5]);
  int below = 0, above = 0, zero = 0;
  for (const auto& row : s.rows) {
    // Takes the field number counted from 1, so v(21) reads row[20].
    auto v = [&](int f) { return std::stod(row[f - 1]); };
    // Field 21 must come out the same from three sets of fields, each as start plus in minus out:
    // 100 + 30 - 20 gives 110.
    EXPECT_DOUBLE_EQ(v(21), v(12) + v(15) - v(16)) << row[0];
    EXPECT_DOUBLE_EQ(v(21), v(13) + v(17) - v(18)) << row[0];
    EXPECT_DOUBLE_EQ(v(21), v(14) + v(19) - v(20)) << row[0];
    // A stock record without notes gets 0 from the map, so its field 15 must be 0 as well.
    EXPECT_DOUBLE_EQ(in[row[0]], v(15)) << row[0];
    EXPECT_DOUBLE_EQ(out[row[0]], v(16)) << row[0];
    // Each comparison adds 1 when true. One record can count twice, as a stock of 0 under a
    // positive lower limit does.
    below += v(21) < v(10);
    above += v(21) > v(9);
    zero += v(21) == 0;
  }
  EXPECT_GE(below, 2);
  EXPECT_GE(above, 2);
  EXPECT_GE(zero, 1);
  EXPECT_LT(s.rows.size(), table("GOODS").rows.size()) << "some goods are not yet in the stock";
  // The sixth field of an outgoing note must not exceed its seventh.
  for (const auto& row : table("OUPTSTOR").rows) EXPECT_LE(std::stod(row[5]), std::stod(row[6])) << row[0];
  EXPECT_GE(table("LACKGOOD").rows.size(), 2u);
}

TEST_F(DemoData, SavedConditionsMatchTheirTables) {
  for (const char* store : {"SEACOND", "SSEACOND"}) {
    ASSERT_FALSE(table(store).rows.empty()) << store;
    for (const auto& row : table(store).rows) {
      // The first field holds the id of the table that the condition applies to.
      const LoadedTable& t = by_id(std::stoi(row[0]));
      for (int f : {2, 3}) {
        // There is one '0' or '1' per field: a table of nine fields needs strings of nine
        // characters. Adding a field to a table means extending its saved conditions.
        EXPECT_EQ(t.names.size(), row[f].size()) << store << " " << row[1];
        EXPECT_EQ(std::string::npos, row[f].find_first_not_of("01")) << row[1];
      }
      // The second of the two strings must select at least one field.
      EXPECT_NE(std::string::npos, row[3].find('1')) << row[1];
    }
  }
  for (const auto& row : table("STACOND").rows) {
    bool paired = false;
    // A statistics record needs a partner in SSEACOND with the same table id and the same second
    // field.
    for (const auto& cond : table("SSEACOND").rows) paired |= cond[0] == row[0] && cond[1] == row[1];
    EXPECT_TRUE(paired) << row[1];
    const LoadedTable& t = by_id(std::stoi(row[0]));
    // Decodes a letter as a number, 'A' being 0 and 'B' 1. Field positions count from 1, so the
    // first field is 'B'; the character '@' before 'A' gives -1.
    auto p = [&](int f, int i) { return row[f][i] - 'A'; };
    int n = static_cast<int>(t.names.size());
    int group = p(2, 0), extra = p(3, 0), c1 = p(3, 1), c2 = p(3, 2), cols = p(3, 3), compare = p(2, 2);
    ASSERT_TRUE(group >= 1 && group <= n && c1 >= 1 && c1 <= n) << row[1];
    EXPECT_TRUE(t.types[group - 1][0] == 'A' || t.types[group - 1][0] == 'D') << row[1];
    EXPECT_EQ("N", t.types[c1 - 1]) << row[1];
    // With extra set, the second column must directly follow the first, which has to be of kind Y.
    // Without it, c2 must be -1, stored as '@'.
    if (extra) {
      EXPECT_EQ(c1 + 1, c2) << row[1];
      EXPECT_EQ("Y", entry(t.names[c1 - 1])->kind) << row[1];
    } else {
      EXPECT_EQ(-1, c2) << row[1];
    }
    // With compare at 7 the column count is 3, or 4 when extra is 1. Otherwise it is 7, or 11 with
    // extra.
    EXPECT_EQ(compare == 7 ? extra + 3 : 4 * extra + 7, cols) << row[1];
    int time_field = p(4, 0);
    ASSERT_TRUE(time_field >= 1 && time_field <= n) << row[1];
    EXPECT_EQ("D", t.types[time_field - 1]) << row[1];
    // The second letter must equal the number of date fields in the table, so adding a date field
    // changes it.
    EXPECT_EQ(std::count(t.types.begin(), t.types.end(), "D"), p(4, 1)) << row[1];
  }
}

TEST_F(DemoData, ChangeFlagsStartCleared) {
  ASSERT_FALSE(table("CHANFLAG").rows.empty());
  // The 40 zeros fill the whole A40 field, so a shorter string fails too.
  for (const auto& row : table("CHANFLAG").rows) EXPECT_EQ(std::string(40, '0'), row[1]);
  ASSERT_FALSE(table("ORGANIZE").rows.empty());
  EXPECT_FALSE(table("ORGANIZE").rows[0][0].empty());
}

}  // namespace
