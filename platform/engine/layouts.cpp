// The layouts the installation expects of its tables (engine_expect_layout),
// and the file the installer writes them to.
#include <cstdio>
#include <map>
#include <string>

#include "platform/engine/engine_codes.h"
#include "platform/engine/engine_state.h"

namespace {

// By table identity: "NAME:TYPE,NAME:TYPE,...", the fields in order.
std::map<std::string, std::string>& expected() {
  static std::map<std::string, std::string> layouts;
  return layouts;
}

}  // namespace

short engine_expect_layout(const char* name, const char* layout) {
  if (!layout || !*layout) return kEngineInvalidArgument;
  std::string path, identity;
  short code = table_path(name, &path, &identity);
  if (code) return code;
  // A second layout for the same identity replaces the first.
  expected()[identity] = layout;
  return kEngineOk;
}

void engine_forget_layouts() { expected().clear(); }

short engine_load_layouts(const char* path) {
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) return kEngineFileNotFound;
  short result = kEngineOk;
  std::string line;
  // The end of the file closes a line as a newline does, so a last line without one still counts.
  // A failing line stops the reading, but the layouts taken before it stay registered.
  for (int c = 0; result == kEngineOk;) {
    c = std::fgetc(f);
    if (c != '\n' && c != EOF) {
      if (line.size() > 16384) result = kEngineOutOfRange;
      line.push_back(static_cast<char>(c));
      continue;
    }
    if (!line.empty() && line[0] != '#') {
      size_t space = line.find(' ');
      // The first space parts the name from the layout, and neither may be empty. The line "T A:S
      // B:D" gives the name T and the layout "A:S,B:D".
      if (space == std::string::npos || space == 0 || space + 1 >= line.size()) {
        result = kEngineTableCorrupt;
      } else {
        std::string name = line.substr(0, space), layout = line.substr(space + 1);
        for (char& ch : layout)
          if (ch == ' ') ch = ',';
        result = engine_expect_layout(name.c_str(), layout.c_str());
      }
    }
    line.clear();
    if (c == EOF) break;
  }
  std::fclose(f);
  return result;
}

// Compares the table as it is with the layout registered for its identity. A table without a
// registered layout, or a name that table_path refuses, passes as kEngineOk.
short check_expected_layout(TableHandle table, const char* name) {
  if (expected().empty()) return kEngineOk;
  std::string path, identity;
  if (table_path(name, &path, &identity)) return kEngineOk;
  auto it = expected().find(identity);
  if (it == expected().end()) return kEngineOk;
  short count = 0;
  short code = table_field_count(table, &count);
  if (code) return code;
  std::string layout;
  for (short f = 1; f <= count; ++f) {
    char field[kEngineFieldNameMax + 2] = {}, type[8] = {};
    if ((code = field_name(table, f, sizeof field, field)) || (code = field_type(table, f, sizeof type, type)))
      return code;
    if (f > 1) layout += ',';
    layout += std::string(field) + ":" + type;
  }
  // The comparison is of the whole text, so a field renamed, retyped, added or moved to another
  // place makes the structures differ.
  return layout == it->second ? kEngineOk : kEngineStructureDiffers;
}
