// Record buffers: one record's field values, typed by the buffer's table.
#include <cmath>
#include <cstring>

#include "platform/engine/backend.h"
#include "platform/engine/engine_codes.h"
#include "platform/engine/engine_state.h"

namespace {

// Finds the buffer, its table and the definition of one of its fields.
short field_of(RecordHandle record, FieldHandle field, Recbuf** r, const FieldDef** f, Table** table = nullptr) {
  const EngineState& s = engine_state();
  if (!s.initialised) return kEngineNotInitialised;
  // Handles count from 1, and a closed buffer leaves a null slot, so a number within the range can
  // still be a bad handle.
  if (record < 1 || static_cast<size_t>(record) > s.recbufs.size() || !s.recbufs[static_cast<size_t>(record) - 1])
    return kEngineBadRecordHandle;
  *r = s.recbufs[static_cast<size_t>(record) - 1].get();
  Table* t = (*r)->owner;
  if (field < 1 || static_cast<size_t>(field) > t->schema.fields.size()) return kEngineBadFieldHandle;
  *f = &t->schema.fields[static_cast<size_t>(field) - 1];
  if (table) *table = t;
  return kEngineOk;
}

FieldValue& value_of(Recbuf* r, FieldHandle field) { return r->values[static_cast<size_t>(field) - 1]; }

// The bit of a field among a buffer's missing fields.
uint64_t field_bit(FieldHandle field) { return field <= 64 ? 1ull << (field - 1) : 0; }

// A field about to be read (or written, which may fail and keep the value):
// a missing value is read now, and for a read its table learns that buffers
// are asked for the field (see Table::asks).
short reading(Table* t, Recbuf* r, FieldHandle field, bool write = false) {
  // A field past the 64th gets bit 0, so it is neither counted as asked for nor ever found missing
  // here.
  const uint64_t bit = field_bit(field);
  if (!write && bit) {
    // The count goes up on each read, also when the value is already in the buffer.
    ++t->asks[static_cast<size_t>(field) - 1];
    t->wanted |= bit;
  }
  // From a live walk's row each field is read when it is asked for; from
  // the snapshot, with the fields the walk asks for.
  return r->missing & bit ? t->backend->fill_missing(*t, *r, bit, write) : kEngineOk;
}

// The kinds of field a get or put takes.
enum class Kinds { kAlpha, kShort, kNumber, kDate };

bool kind_fits(char kind, Kinds kinds) {
  switch (kinds) {
    case Kinds::kAlpha: return kind == 'A';
    case Kinds::kShort: return kind == 'S';
    case Kinds::kNumber: return kind == 'N' || kind == '$';
    default: return kind == 'D';
  }
}

// Finds a field of one of the given kinds (a number or money) and its
// value, to read it or (write) to put a new one.
short typed_value(RecordHandle record, FieldHandle field, Kinds kinds, FieldValue** v, const FieldDef** def = nullptr,
                  bool write = false) {
  Recbuf* r;
  const FieldDef* f;
  Table* t;
  short code = field_of(record, field, &r, &f, &t);
  if (code) return code;
  // The kind is tested before reading, so a call of the wrong kind neither fetches a value nor
  // counts as a request for the field.
  if (!kind_fits(f->kind, kinds)) return kEngineTypeMismatch;
  if ((code = reading(t, r, field, write)) != kEngineOk) return code;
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
  // The lowest free slot is taken, so the handle of a closed buffer can come back for a new one.
  size_t slot = 0;
  while (slot < s.recbufs.size() && s.recbufs[slot]) ++slot;
  // The slot number reaches the limit when all the slots below it are in use; the test comes
  // before the vector grows.
  if (slot >= kMaxRecbufs) return kEngineNoRecordHandle;
  if (slot == s.recbufs.size()) s.recbufs.emplace_back();
  s.recbufs[slot] = std::make_unique<Recbuf>();
  s.recbufs[slot]->table = table;
  s.recbufs[slot]->owner = t;
  s.recbufs[slot]->values.resize(t->schema.fields.size());
  *out = static_cast<RecordHandle>(slot + 1);
  return kEngineOk;
}

short recbuf_close(RecordHandle record) {
  auto& s = engine_state();
  if (!s.initialised) return kEngineNotInitialised;
  if (!recbuf_of(record)) return kEngineBadRecordHandle;
  // The slot is emptied but not removed, because the other handles are positions in this vector.
  s.recbufs[static_cast<size_t>(record) - 1].reset();
  return kEngineOk;
}

short recbuf_empty(RecordHandle record) {
  if (!engine_state().initialised) return kEngineNotInitialised;
  Recbuf* r = recbuf_of(record);
  if (!r) return kEngineBadRecordHandle;
  for (auto& v : r->values) v = FieldValue{};
  // Without this, a later read would fetch the missing fields of the earlier record over the
  // blanks.
  r->missing = 0;
  return kEngineOk;
}

short recbuf_copy(RecordHandle source, RecordHandle target) {
  if (!engine_state().initialised) return kEngineNotInitialised;
  Recbuf* from = recbuf_of(source);
  Recbuf* to = recbuf_of(target);
  if (!from || !to) return kEngineBadRecordHandle;
  // A copy onto itself ends here, before any missing value is fetched.
  if (from == to) return kEngineOk;
  Table* a = table_of(from->table);
  Table* b = table_of(to->table);
  if (!a || !b) return kEngineBadRecordHandle;
  if (a->schema.fields.size() != b->schema.fields.size()) return kEngineStructureDiffers;
  // Field types must agree place by place; names are not compared, so buffers of differently named
  // fields can be copied.
  for (size_t i = 0; i < a->schema.fields.size(); ++i)
    if (a->schema.fields[i].type != b->schema.fields[i].type) return kEngineStructureDiffers;
  // The target takes over plain values and is marked as missing nothing, so all of the source's
  // values must be present first. A failure here leaves the target as it was.
  if (short code = a->backend->fill_missing(*a, *from, ~0ull, true)) return code;
  to->values = from->values;
  to->missing = 0;
  return kEngineOk;
}

short get_alpha(RecordHandle record, FieldHandle field, short size, char* out) {
  FieldValue* v;
  short code = typed_value(record, field, Kinds::kAlpha, &v);
  if (code) return code;
  if (!out) return kEngineInvalidArgument;
  if (size < 1) return kEngineOutOfRange;
  // The size includes the closing zero: with size 5, "London" comes out as "Lond". A blank field
  // gives an empty string.
  size_t n = v->blank ? 0 : std::min(v->bytes.size(), static_cast<size_t>(size) - 1);
  if (n) std::memcpy(out, v->bytes.data(), n);
  out[n] = '\0';
  return kEngineOk;
}

namespace {

// A number or date of a buffer's field: its value of that kind, as of(v).
template <class Out, class Of>
short get_value(RecordHandle record, FieldHandle field, Kinds kinds, Out* out, Of of) {
  FieldValue* v;
  // Shorts and dates are both kept in v.integer, so it is the kind test in typed_value that stops
  // get_short from returning a date's day number.
  short code = typed_value(record, field, kinds, &v);
  if (code) return code;
  if (!out) return kEngineInvalidArgument;
  *out = of(*v);
  return kEngineOk;
}

}  // namespace

short get_short(RecordHandle record, FieldHandle field, short* out) {
  // A blank comes out as a reserved value, which put_short turns back into a blank; get_date and
  // put_date pair up in the same way.
  return get_value(record, field, Kinds::kShort, out,
                   [](const FieldValue& v) { return v.blank ? kEngineBlankShort : static_cast<short>(v.integer); });
}

short get_double(RecordHandle record, FieldHandle field, double* out) {
  return get_value(record, field, Kinds::kNumber, out,
                   [](const FieldValue& v) { return v.blank ? kEngineBlankDouble : v.real; });
}

short get_date(RecordHandle record, FieldHandle field, DateValue* out) {
  return get_value(record, field, Kinds::kDate, out,
                   [](const FieldValue& v) { return v.blank ? kEngineBlankDate : static_cast<DateValue>(v.integer); });
}

short put_alpha(RecordHandle record, FieldHandle field, const char* value) {
  FieldValue* v;
  const FieldDef* f;
  short code = typed_value(record, field, Kinds::kAlpha, &v, &f, true);
  if (code) return code;
  if (!value) return kEngineInvalidArgument;
  // An empty string is stored as a value, not as a blank; a blank is set by put_blank.
  v->blank = false;
  // The mark belonged to the value being replaced; if it stayed, record_check would go on
  // reporting this field.
  v->misfit = 0;
  // Reads at most the field's width, so with width 3 "abcd" is kept as "abc", and a value that
  // fills the width needs no closing zero.
  v->bytes.assign(value, strnlen(value, static_cast<size_t>(f->width)));
  return kEngineOk;
}

namespace {

// A number of a buffer's field: blank, else as set(v).
template <class Set>
short put_number(RecordHandle record, FieldHandle field, Kinds kinds, bool blank, Set set) {
  FieldValue* v;
  // Asks for the field as a write, so it does not count among the reads its table learns from.
  short code = typed_value(record, field, kinds, &v, nullptr, true);
  if (code) return code;
  *v = FieldValue{};
  if (!blank) {
    v->blank = false;
    set(*v);
  }
  return kEngineOk;
}

}  // namespace

short put_short(RecordHandle record, FieldHandle field, short value) {
  return put_number(record, field, Kinds::kShort, value == kEngineBlankShort,
                    [value](FieldValue& v) { v.integer = value; });
}

short put_double(RecordHandle record, FieldHandle field, double value) {
  // A NaN is unequal even to itself, so the blank is recognised with isnan and not by comparison;
  // any NaN is stored as a blank.
  return put_number(record, field, Kinds::kNumber, std::isnan(value), [value](FieldValue& v) { v.real = value; });
}

short put_date(RecordHandle record, FieldHandle field, DateValue value) {
  FieldValue* v;
  short code = typed_value(record, field, Kinds::kDate, &v, nullptr, true);
  if (code) return code;
  // The blank date is handled before the range test, which would otherwise judge it as a day
  // number.
  if (value == kEngineBlankDate) {
    *v = FieldValue{};
    return kEngineOk;
  }
  // Tested before the value is reset, so a bad date leaves the old one in the field. Days run from
  // 1 to kEngineLastDay inclusive.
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
  // Works for a field of any kind and needs no old value, so unlike the other puts it does not go
  // through reading. The missing bit must then be cleared by hand, or the next read would fetch
  // the record's value over the blank.
  value_of(r, field) = FieldValue{};
  r->missing &= ~field_bit(field);
  return kEngineOk;
}

short field_is_blank(RecordHandle record, FieldHandle field, short* blank) {
  Recbuf* r;
  const FieldDef* f;
  Table* t;
  short code = field_of(record, field, &r, &f, &t);
  if (code) return code;
  if (!blank) return kEngineInvalidArgument;
  // Whether a field is blank is known once its value is there, so this counts as a read of the
  // field like any get.
  if ((code = reading(t, r, field)) != kEngineOk) return code;
  *blank = value_of(r, field).blank ? 1 : 0;
  return kEngineOk;
}

// Finds the first field, in table order, whose value is marked as a misfit, gives its handle and
// returns the code kept in the mark. The field stays 0 when there is none, and also when the check
// itself fails, which tells the two kinds of error apart.
short record_check(RecordHandle record, FieldHandle* field) {
  if (!engine_state().initialised) return kEngineNotInitialised;
  if (!field) return kEngineInvalidArgument;
  *field = 0;
  Recbuf* r = recbuf_of(record);
  if (!r) return kEngineBadRecordHandle;
  Table* t = table_of(r->table);
  if (!t) return kEngineBadRecordHandle;
  // The marks sit in the values, so a field still missing has to be read before it can be judged.
  if (short code = t->backend->fill_missing(*t, *r, ~0ull, true)) return code;
  for (size_t i = 0; i < r->values.size(); ++i)
    if (r->values[i].misfit) {
      *field = static_cast<FieldHandle>(i + 1);
      return r->values[i].misfit;
    }
  return kEngineOk;
}
