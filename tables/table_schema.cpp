#include "tables/table_schema.h"

#include <cstdlib>
#include <cstring>

#include "screen/fixed_text.h"
#include "tables/engch.h"
#include "tables/error_code.h"
#include "tables/open_table.h"

using namespace engch_field;

// "A25" gives 25; a type without digits, such as "N", gives 0.
int32_t type_width(const char* type) {
  if (!type || !type[0]) return 0;
  return static_cast<int32_t>(std::strtol(type + 1, nullptr, 10));
}

uint8_t display_width(const char* type) {
  switch (type[0]) {
    case 'N':
    case '$':
    case 'D': return 10;
    case 'S': return 6;
    default: {
      const int32_t w = type_width(type);
      return static_cast<uint8_t>(w < 1 ? 1 : (w > 255 ? 255 : w));
    }
  }
}

TableSchema::TableSchema(TableId id) : table_id(id), fields{}, field_count(0) {}

TableSchema::~TableSchema() = default;

int16_t TableSchema::open_and_read_fields() {
  if (show_error(table_.open(table_name(table_id)))) return 1;
  if (show_error(table_field_count(table_.table(), &field_count))) return 1;
  if (field_count > kSchemaMaxFields) field_count = kSchemaMaxFields;  // the entries hold 35
  for (int16_t n = 1; n <= field_count; ++n) {
    FieldInfo& f = fields[n - 1];
    if (show_error(field_name(table_.table(), n, sizeof f.name, f.name))) return 1;
    if (show_error(field_type(table_.table(), n, sizeof f.type, f.type))) return 1;
  }
  return 0;
}

int16_t TableSchema::schema_open_full() {
  if (open_and_read_fields()) return 1;
  return read_engch(&TableSchema::read_attributes);
}

int16_t TableSchema::schema_open() {
  if (open_and_read_fields()) return 1;
  return read_engch(&TableSchema::read_label);
}

int16_t TableSchema::read_engch(int16_t (TableSchema::*read)(const OpenTable& engch, FieldInfo& f)) {
  if (field_count == 0) return 0;
  OpenTable engch;
  if (show_error(engch.open(table_name(kEngch)))) return 1;
  for (int i = 0; i < field_count; ++i) {
    if ((this->*read)(engch, fields[i])) return 1;
  }
  // Closed by hand because the destructor would drop a failure of closing.
  return show_error(engch.close()) ? 1 : 0;
}

int16_t TableSchema::read_attributes(const OpenTable& engch, FieldInfo& f) {
  if (show_error(engch_find(engch, f.name))) return 1;
  show_error(engch_kind(engch, &f.kind));
  show_error(engch_number(engch, &f.number));
  show_error(engch_code(engch, f.code));
  return show_error(engch_label(engch, f.label)) ? 1 : 0;
}

int16_t TableSchema::read_label(const OpenTable& engch, FieldInfo& f) {
  size_t prefix = std::strlen(f.name);
  prefix = prefix ? prefix - 1 : 0;
  show_error(record_first(engch.table()));
  for (;;) {
    char name[25];
    if (show_error(record_get(engch.table(), engch.record()))) return 1;
    if (show_error(get_alpha(engch.record(), kName, sizeof name, name))) return 1;
    if (std::strncmp(f.name, name, prefix) == 0) break;
    if (record_next(engch.table()) != 0) break;  // the last record's label is taken
  }
  return show_error(engch_label(engch, f.label)) ? 1 : 0;
}

int16_t TableSchema::schema_close() { return show_error(table_.close()) ? 1 : 0; }

void TableSchema::schema_field(int i, FieldInfo* out) const {
  // i counts from 0; outside the fields read, the caller gets an empty entry rather than stale
  // data.
  if (i < 0 || i >= field_count) {
    *out = FieldInfo{};
    return;
  }
  *out = fields[i];
}
