// Record buffers: one record's field values, typed by the buffer's table.
#include <cmath>
#include <cstring>

#include "platform/engine/engine_codes.h"
#include "platform/engine/engine_state.h"

namespace {

// Finds the buffer and the definition of one of its fields.
short field_of(RecordHandle record, FieldHandle field, Recbuf** r, const FieldDef** f) {
  if (!engine_state().initialised) return kEngineNotInitialised;
  *r = recbuf_of(record);
  if (!*r) return kEngineBadRecordHandle;
  Table* t = table_of((*r)->table);
  if (!t) return kEngineBadRecordHandle;
  if (field < 1 || static_cast<size_t>(field) > t->schema.fields.size()) return kEngineBadFieldHandle;
  *f = &t->schema.fields[static_cast<size_t>(field) - 1];
  return kEngineOk;
}

FieldValue& value_of(Recbuf* r, FieldHandle field) { return r->values[static_cast<size_t>(field) - 1]; }

// Finds a field of one of the given kinds ("N$": a number or money) and its value.
short typed_value(RecordHandle record, FieldHandle field, const char* kinds, FieldValue** v,
                  const FieldDef** def = nullptr) {
  Recbuf* r;
  const FieldDef* f;
  short code = field_of(record, field, &r, &f);
  if (code) return code;
  if (f->kind == '\0' || !std::strchr(kinds, f->kind)) return kEngineTypeMismatch;
  *v = &value_of(r, field);
  if (def) *def = f;
  return kEngineOk;
}

}  // namespace

short recbuf_open(TableHandle table, RecordHandle* out) {
  auto& s = engine_state();
  if (!s.initialised) return kEngineNotInitialised;
  Table* t = table_of(table);
  if (!t) return kEngineBadTableHandle;
  if (!out) return kEngineInvalidArgument;
  size_t slot = 0;
  while (slot < s.recbufs.size() && s.recbufs[slot]) ++slot;
  if (slot >= kMaxRecbufs) return kEngineNoRecordHandle;
  if (slot == s.recbufs.size()) s.recbufs.emplace_back();
  s.recbufs[slot] = std::make_unique<Recbuf>();
  s.recbufs[slot]->table = table;
  s.recbufs[slot]->values.resize(t->schema.fields.size());
  *out = static_cast<RecordHandle>(slot + 1);
  return kEngineOk;
}

short recbuf_close(RecordHandle record) {
  auto& s = engine_state();
  if (!s.initialised) return kEngineNotInitialised;
  if (!recbuf_of(record)) return kEngineBadRecordHandle;
  s.recbufs[static_cast<size_t>(record) - 1].reset();
  return kEngineOk;
}

short recbuf_empty(RecordHandle record) {
  if (!engine_state().initialised) return kEngineNotInitialised;
  Recbuf* r = recbuf_of(record);
  if (!r) return kEngineBadRecordHandle;
  for (auto& v : r->values) v = FieldValue{};
  return kEngineOk;
}

short recbuf_copy(RecordHandle source, RecordHandle target) {
  if (!engine_state().initialised) return kEngineNotInitialised;
  Recbuf* from = recbuf_of(source);
  Recbuf* to = recbuf_of(target);
  if (!from || !to) return kEngineBadRecordHandle;
  if (from == to) return kEngineOk;
  Table* a = table_of(from->table);
  Table* b = table_of(to->table);
  if (!a || !b) return kEngineBadRecordHandle;
  if (a->schema.fields.size() != b->schema.fields.size()) return kEngineStructureDiffers;
  for (size_t i = 0; i < a->schema.fields.size(); ++i)
    if (a->schema.fields[i].type != b->schema.fields[i].type) return kEngineStructureDiffers;
  to->values = from->values;
  return kEngineOk;
}

short get_alpha(RecordHandle record, FieldHandle field, short size, char* out) {
  FieldValue* v;
  short code = typed_value(record, field, "A", &v);
  if (code) return code;
  if (!out) return kEngineInvalidArgument;
  if (size < 1) return kEngineOutOfRange;
  size_t n = v->blank ? 0 : std::min(v->bytes.size(), static_cast<size_t>(size) - 1);
  if (n) std::memcpy(out, v->bytes.data(), n);
  out[n] = '\0';
  return kEngineOk;
}

short get_short(RecordHandle record, FieldHandle field, short* out) {
  FieldValue* v;
  short code = typed_value(record, field, "S", &v);
  if (code) return code;
  if (!out) return kEngineInvalidArgument;
  *out = v->blank ? kEngineBlankShort : static_cast<short>(v->integer);
  return kEngineOk;
}

short get_double(RecordHandle record, FieldHandle field, double* out) {
  FieldValue* v;
  short code = typed_value(record, field, "N$", &v);
  if (code) return code;
  if (!out) return kEngineInvalidArgument;
  *out = v->blank ? kEngineBlankDouble : v->real;
  return kEngineOk;
}

short get_date(RecordHandle record, FieldHandle field, DateValue* out) {
  FieldValue* v;
  short code = typed_value(record, field, "D", &v);
  if (code) return code;
  if (!out) return kEngineInvalidArgument;
  *out = v->blank ? kEngineBlankDate : static_cast<DateValue>(v->integer);
  return kEngineOk;
}

short put_alpha(RecordHandle record, FieldHandle field, const char* value) {
  FieldValue* v;
  const FieldDef* f;
  short code = typed_value(record, field, "A", &v, &f);
  if (code) return code;
  if (!value) return kEngineInvalidArgument;
  v->blank = false;
  v->bytes.assign(value, strnlen(value, static_cast<size_t>(f->width)));
  return kEngineOk;
}

short put_short(RecordHandle record, FieldHandle field, short value) {
  FieldValue* v;
  short code = typed_value(record, field, "S", &v);
  if (code) return code;
  *v = FieldValue{};
  if (value != kEngineBlankShort) {
    v->blank = false;
    v->integer = value;
  }
  return kEngineOk;
}

short put_double(RecordHandle record, FieldHandle field, double value) {
  FieldValue* v;
  short code = typed_value(record, field, "N$", &v);
  if (code) return code;
  *v = FieldValue{};
  if (!std::isnan(value)) {
    v->blank = false;
    v->real = value;
  }
  return kEngineOk;
}

short put_date(RecordHandle record, FieldHandle field, DateValue value) {
  FieldValue* v;
  short code = typed_value(record, field, "D", &v);
  if (code) return code;
  if (value == kEngineBlankDate) {
    *v = FieldValue{};
    return kEngineOk;
  }
  if (value < 1 || value > kEngineLastDay) return kEngineBadDate;
  *v = FieldValue{};
  v->blank = false;
  v->integer = value;
  return kEngineOk;
}

short put_blank(RecordHandle record, FieldHandle field) {
  Recbuf* r;
  const FieldDef* f;
  short code = field_of(record, field, &r, &f);
  if (code) return code;
  value_of(r, field) = FieldValue{};
  return kEngineOk;
}

short field_is_blank(RecordHandle record, FieldHandle field, short* blank) {
  Recbuf* r;
  const FieldDef* f;
  short code = field_of(record, field, &r, &f);
  if (code) return code;
  if (!blank) return kEngineInvalidArgument;
  *blank = value_of(r, field).blank ? 1 : 0;
  return kEngineOk;
}
