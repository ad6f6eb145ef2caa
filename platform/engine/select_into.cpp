// table_select_into and table_select_each: the records of a table that pass
// a filter, appended to another table or handed to a reader. A backend that
// has a way of its own (SQLite's statements, the server's) does the work;
// otherwise they go record by record through the engine's calls, with the
// same filter.
#include <cmath>
#include <cstring>

#include "platform/engine/backend.h"
#include "platform/engine/engine_codes.h"
#include "platform/engine/engine_state.h"
#include "platform/engine/select_into.h"

namespace {

// The caller's progress function together with its context; a null call means that no progress is
// reported.
struct Progress {
  EngineProgress call = nullptr;
  void* context = nullptr;
};

}  // namespace

// Checks the field list and the filters against the table's fields before any record is read, so
// the code after it can index fields by handle without testing again.
short select_check_filters(const std::vector<FieldDef>& fields, short field_count, const FieldHandle* list,
                           short filter_count, const EngineFilter* filters) {
  // At least one field must be listed, while no filters at all is valid. The pointers are tested
  // here because the loops below read through them.
  if (field_count < 1 || !list || (filter_count > 0 && !filters) || filter_count < 0) return kEngineInvalidArgument;
  for (short i = 0; i < field_count; ++i)
    if (list[i] < 1 || static_cast<size_t>(list[i]) > fields.size()) return kEngineBadFieldHandle;
  for (short n = 0; n < filter_count; ++n) {
    const EngineFilter& f = filters[n];
    if (f.field < 1 || static_cast<size_t>(f.field) > fields.size()) return kEngineBadFieldHandle;
    if (f.part_count < 0 || (f.part_count > 0 && !f.parts)) return kEngineInvalidArgument;
    const char kind = fields[static_cast<size_t>(f.field) - 1].kind;
    for (short i = 0; i < f.part_count; ++i) {
      const EngineFilterPart& p = f.parts[i];
      // Which tests a part may use depends on the field's kind: 'c' or 'e' for alpha, a comparison
      // sign or 0 for numbers. The test of a date part is not checked here.
      if (kind == 'A' && p.test != 'c' && p.test != 'e') return kEngineInvalidArgument;
      if (kind != 'A' && kind != 'D' && !std::strchr("=#>/<\\", p.test) && p.test != 0) return kEngineInvalidArgument;
    }
  }
  return kEngineOk;
}

// Builds the field definitions through the engine's own calls, so it serves a table of any
// backend. After an error the vector may be partly filled and is not to be used.
short select_schema_of(TableHandle table, std::vector<FieldDef>* fields) {
  short count = 0;
  if (short code = table_field_count(table, &count)) return code;
  fields->assign(static_cast<size_t>(count), FieldDef{});
  for (short i = 0; i < count; ++i) {
    char name[kEngineFieldNameMax + 1] = {}, type[8] = {};
    if (short code = field_name(table, static_cast<FieldHandle>(i + 1), sizeof name, name)) return code;
    if (short code = field_type(table, static_cast<FieldHandle>(i + 1), 5, type)) return code;
    if (!field_type_valid(type, &(*fields)[static_cast<size_t>(i)])) return kEngineTableCorrupt;
    (*fields)[static_cast<size_t>(i)].name = name;
  }
  return kEngineOk;
}

namespace {

// Closes a table opened for the copy; a failed copy keeps its first code.
class OpenedTable {
 public:
  // Covers the early returns of select_by_records. The code of this close is dropped, so the
  // caller gets the error that ended the copy.
  ~OpenedTable() {
    if (table_) table_close(table_);
  }
  TableHandle* out() { return &table_; }
  TableHandle get() const { return table_; }
  // Ends a successful copy, where a failure to close must reach the caller. The handle is zeroed
  // so that the destructor does not close the table a second time.
  short close() {
    const short code = table_close(table_);
    table_ = 0;
    return code;
  }

 private:
  TableHandle table_ = 0;
};

// Record by record through the engine's calls: the target takes the records
// as bulk work, so they go in together.
short select_by_records(TableHandle source, const std::vector<FieldDef>& fields, const char* target, short field_count,
                        const FieldHandle* list, short filter_count, const EngineFilter* filters,
                        const Progress& progress) {
  OpenedTable out;
  if (short code = table_open(target, out.out(), 0, 0)) return code;
  std::vector<FieldDef> target_fields;
  if (short code = select_schema_of(out.get(), &target_fields)) return code;
  // The target must have as many fields as the list, each of the same type as the source field
  // that goes into it. With the list {3, 1}, target field 1 is compared with source field 3 and
  // target field 2 with source field 1.
  if (target_fields.size() != static_cast<size_t>(field_count)) return kEngineStructureDiffers;
  for (short i = 0; i < field_count; ++i)
    if (target_fields[static_cast<size_t>(i)].type != fields[static_cast<size_t>(list[i]) - 1].type)
      return kEngineStructureDiffers;
  // A backend that reads the passing records its own way hands them over.
  if (const EngineBackend& backend = *table_of(source)->backend; backend.select_to_open) {
    // When the backend leaves done false, it has declined and the copy goes on record by record
    // below.
    bool done = false;
    short code = backend.select_to_open(source, out.get(), field_count, list, filter_count, filters, progress.call,
                                        progress.context, &done);
    if (code) return code;  // closing the target before its end drops the bulk work
    if (done) return out.close();
  }
  RecordHandle from = 0, to = 0;
  if (short code = recbuf_open(source, &from)) return code;
  short code = recbuf_open(out.get(), &to);
  if (!code) code = engine_begin_bulk(out.get());
  Schema schema;
  schema.fields = fields;
  uint32_t n = 0;
  // step tells where the walk stands and code holds the first failure. A failed preparation goes
  // into step as well, so the loop is skipped and from is still closed below.
  short step = code ? code : record_first(source);
  for (; step == kEngineOk; step = record_next(source)) {
    // Counts the records read, whether they pass or not: a walk over 600 records reports twice,
    // after 256 and 512.
    if (progress.call && ++n % 256 == 0) progress.call(progress.context);
    if ((code = record_get(source, from))) break;
    bool passes = false;
    if ((code = record_passes_filters(from, schema, filter_count, filters, &passes))) break;
    if (!passes) continue;
    if ((code = recbuf_empty(to))) break;
    for (short i = 0; i < field_count && !code; ++i)
      code = field_value_copy(fields[static_cast<size_t>(list[i]) - 1].kind, from, list[i], to,
                              static_cast<FieldHandle>(i + 1));
    if (code || (code = record_append(out.get(), to))) break;
  }
  // A walk ends normally at the end of the table or on an empty one; any other step code is a
  // failure of the copy.
  if (!code && step != kEngineEndOfTable && step != kEngineEmptyTable) code = step;
  // The source stays open for the caller, so its buffer has to be given back here on failure too.
  recbuf_close(from);
  if (code) return code;  // closing the target before its end drops the bulk work
  // The bulk work must end while the table is open, since a close before that drops the records.
  if ((code = engine_end_bulk(out.get()))) return code;
  return out.close();
}

}  // namespace

// Copies one value by the get and put of its kind. A blank short or date travels as its reserved
// value, which the put turns into a blank again.
short field_value_copy(char kind, RecordHandle from, FieldHandle from_field, RecordHandle to, FieldHandle to_field) {
  switch (kind) {
    case 'A': {
      char text[256];
      if (short code = get_alpha(from, from_field, sizeof text, text)) return code;
      return put_alpha(to, to_field, text);
    }
    case 'S': {
      short v = 0;
      if (short code = get_short(from, from_field, &v)) return code;
      return put_short(to, to_field, v);
    }
    case 'D': {
      DateValue v = 0;
      if (short code = get_date(from, from_field, &v)) return code;
      return put_date(to, to_field, v);
    }
    default: {
      // Kinds 'N' and '$' both come here, as get_double and put_double take either.
      double v = 0;
      if (short code = get_double(from, from_field, &v)) return code;
      return put_double(to, to_field, v);
    }
  }
}

// Checks the request, then tries the source backend's own way and falls back to copying record by
// record. On success the source's cursor is left on its first record, whichever way was used.
short table_select_into(TableHandle source, const char* target, short field_count, const FieldHandle* fields,
                        short filter_count, const EngineFilter* filters, short durable, EngineProgress progress,
                        void* context) {
  if (!engine_state().initialised) return kEngineNotInitialised;
  if (!target) return kEngineInvalidArgument;
  std::vector<FieldDef> defs;
  if (short code = select_schema_of(source, &defs)) return code;
  if (short code = select_check_filters(defs, field_count, fields, filter_count, filters)) return code;
  TableName n;
  const EngineBackend* backend = nullptr;
  if (short code = route_name(target, &n, &backend)) return code;
  short code = kEngineOk;
  // The backend's own way needs both tables in the same backend, and the backend may have none.
  if (backend == table_of(source)->backend && backend->select_into) {
    bool done = false;
    code = backend->select_into(source, n, field_count, fields, filter_count, filters, durable, progress, context,
                                &done);
    if (code) return code;
    if (done) {
      const short first = record_first(source);
      // An empty source is no error: nothing was copied and there is no record to stand on.
      return first == kEngineEmptyTable ? kEngineOk : first;
    }
  }
  code = select_by_records(source, defs, target, field_count, fields, filter_count, filters,
                           Progress{progress, context});
  if (code) return code;
  const short first = record_first(source);
  return first == kEngineEmptyTable ? kEngineOk : first;
}

namespace {

short each_by_records(TableHandle source, const std::vector<FieldDef>& fields, short count, const FieldHandle* list,
                      short filter_count, const EngineFilter* filters, EngineVisit visit, void* context) {
  RecordHandle from = 0;
  if (short code = recbuf_open(source, &from)) return code;
  Schema schema;
  schema.fields = fields;
  std::vector<EngineValue> values(static_cast<size_t>(count));
  // Holds the text that the alpha values point to. The vector keeps its size during the walk, but
  // its strings are overwritten at the next passing record, so visit must copy any text it wants
  // to keep.
  std::vector<std::string> texts(static_cast<size_t>(count));
  short code = kEngineOk;
  short step = record_first(source);
  for (; step == kEngineOk && !code; step = record_next(source)) {
    if ((code = record_get(source, from))) break;
    bool passes = false;
    // A failed test also goes through continue: the walk takes one more step, then the loop ends
    // because code is set.
    if ((code = record_passes_filters(from, schema, filter_count, filters, &passes)) || !passes) continue;
    for (short i = 0; i < count && !code; ++i) {
      EngineValue& v = values[static_cast<size_t>(i)];
      // Starts afresh so that a blank field does not carry the text or number of the record
      // before.
      v = EngineValue{};
      short blank = 0;
      // Blanks are asked for separately, so visit gets a flag and need not know the reserved
      // values of the getters.
      if ((code = field_is_blank(from, list[i], &blank))) break;
      v.blank = blank;
      if (blank) continue;
      switch (fields[static_cast<size_t>(list[i]) - 1].kind) {
        case 'A': {
          char text[256];
          code = get_alpha(from, list[i], sizeof text, text);
          texts[static_cast<size_t>(i)] = text;
          v.text = texts[static_cast<size_t>(i)].c_str();
          v.length = texts[static_cast<size_t>(i)].size();
          break;
        }
        case 'S': {
          short s = 0;
          code = get_short(from, list[i], &s);
          v.integer = s;
          break;
        }
        case 'D': code = get_date(from, list[i], &v.integer); break;
        default: code = get_double(from, list[i], &v.number); break;
      }
    }
    // A result other than zero stops the walk and is returned unchanged, so visit can end the
    // reading early.
    if (!code) code = visit(context, values.data());
  }
  recbuf_close(from);
  if (code) return code;
  return step == kEngineEndOfTable || step == kEngineEmptyTable || step == kEngineOk ? kEngineOk : step;
}

}  // namespace

namespace {

short select_each(TableHandle source, short field_count, const FieldHandle* fields, short filter_count,
                  const EngineFilter* filters, bool ordered, EngineVisit visit, void* context) {
  if (!engine_state().initialised) return kEngineNotInitialised;
  if (!visit) return kEngineInvalidArgument;
  std::vector<FieldDef> defs;
  if (short code = select_schema_of(source, &defs)) return code;
  if (short code = select_check_filters(defs, field_count, fields, filter_count, filters)) return code;
  const EngineBackend& backend = *table_of(source)->backend;
  bool done = false;
  // done stays false both when the backend has no way of its own and when it declines, and either
  // case leads to the walk by records.
  short code = backend.select_each ? backend.select_each(source, field_count, fields, filter_count, filters, ordered,
                                                         visit, context, &done)
                                   : kEngineOk;
  // The walk follows record_first and record_next, so it keeps the table's order and does not need
  // to be told of ordered.
  if (!code && !done) code = each_by_records(source, defs, field_count, fields, filter_count, filters, visit, context);
  if (code) return code;
  // Puts the cursor on the first record after a complete reading. After an error, or when visit
  // stopped it, the return above leaves the cursor where it is.
  const short first = record_first(source);
  return first == kEngineEmptyTable ? kEngineOk : first;
}

}  // namespace

short table_select_each(TableHandle source, short field_count, const FieldHandle* fields, short filter_count,
                        const EngineFilter* filters, EngineVisit visit, void* context) {
  return select_each(source, field_count, fields, filter_count, filters, true, visit, context);
}

short table_select_each_any_order(TableHandle source, short field_count, const FieldHandle* fields, short filter_count,
                                  const EngineFilter* filters, EngineVisit visit, void* context) {
  // Passing false leaves the order to a backend that reads its own way; a caller must not count on
  // any order, even if the fallback gives the table's.
  return select_each(source, field_count, fields, filter_count, filters, false, visit, context);
}
