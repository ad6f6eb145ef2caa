// Small tables for the lookup and form tests, made through the engine in the
// test's temporary directory under the names the table directory gives them.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "tables/table_directory.h"
#include "tests/support/fixture.h"
#include "tests/support/table_cell.h"

struct EngchRow {
  const char* name;
  const char* kind;
  int number;
  const char* code;
  const char* label;
};

class FormTablesTest : public EngineScreenTest {
 protected:
  // Creates the table of id (keyed on its first field when keyed) with these rows.
  void make_table(TableId id, const std::vector<std::string>& names, const std::vector<std::string>& types,
                  const std::vector<std::vector<Cell>>& rows, bool keyed = true);
  void make_engch(const std::vector<EngchRow>& rows);
  int32_t count(TableId id);
  // Text of field `field` of record `number` (alpha fields, or numbers as %.10g).
  std::string value(TableId id, int32_t number, FieldHandle field);
  // Saves the visible screen as a PNG when STOREDOC_SHOTS names a directory.
  void shot(const std::string& name);
};

// Saves the visible screen as <STOREDOC_SHOTS>/<name>.png when that variable is set.
void save_shot(const std::string& name);

// The goods table used by the lookups: G001 .. G0nn.
std::vector<std::vector<Cell>> goods_rows(int n);
