// table_select_sums: the sums by group of the records that pass a filter. A
// backend that makes them its own way (the server's GROUP BY) does; otherwise
// (and for table files) one pass over the records read where they are adds
// them up here.
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/backend.h"
#include "platform/engine/engine_codes.h"
#include "platform/engine/engine_state.h"
#include "platform/engine/select_into.h"

namespace {

constexpr short kMaxSums = 1024;
constexpr long kProgressEvery = 4096;  // records between two calls of progress
// What the reading in any order gives when a value met makes the sums depend
// on the order of the additions: then the records are read again in order.
constexpr short kNotExact = -2;

// Whether the values taken so far add up to the same sums in any order.
class ExactSums {
 public:
  bool take(double v) {
    if (std::isnan(v)) return true;  // counts as nothing
    const double m = std::fabs(v);
    if (!(m <= EngineBackend::kExactSums) || v != std::trunc(v)) return false;
    magnitude_ += m;
    return magnitude_ <= EngineBackend::kExactSums;
  }

 private:
  double magnitude_ = 0;
};

// The fields a record is read by, each once, and where each request's
// values are among them.
struct ReadFields {
  std::vector<FieldHandle> list;
  int group = -1;
  std::vector<int> value, date;  // per sum; date -1 when every record counts
  std::vector<int> distinct_values;

  int place_of(FieldHandle field) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == field) return static_cast<int>(i);
    list.push_back(field);
    return static_cast<int>(list.size()) - 1;
  }
  explicit ReadFields(const EngineSumsRequest& q) {
    if (q.group_field) group = place_of(q.group_field);
    for (short k = 0; k < q.sum_count; ++k) {
      const size_t before = list.size();
      value.push_back(place_of(q.sums[k].field));
      if (list.size() > before) distinct_values.push_back(value.back());
      date.push_back(q.sums[k].date_field ? place_of(q.sums[k].date_field) : -1);
    }
    if (list.empty()) list.push_back(1);  // something to read a record by
  }
};

struct Pass {
  Pass(const EngineSumsRequest& request, const ReadFields& read) : q(request), fields(read) {}
  const EngineSumsRequest& q;
  const ReadFields& fields;
  bool any_order = false;
  std::vector<ExactSums> exact = std::vector<ExactSums>(fields.distinct_values.size());
  std::unordered_map<std::string, size_t> index;
  std::vector<std::string> groups;  // in order of first record
  std::vector<double> sums;         // q.sum_count per group
  std::string key;
  long seen = 0;

  void clear() {
    exact.assign(fields.distinct_values.size(), ExactSums{});
    index.clear();
    groups.clear();
    sums.clear();
    seen = 0;
  }
};

short add_record(void* context, const EngineValue* values) {
  Pass& p = *static_cast<Pass*>(context);
  const ReadFields& f = p.fields;
  if (p.any_order)
    for (size_t i = 0; i < f.distinct_values.size(); ++i) {
      const EngineValue& v = values[f.distinct_values[i]];
      if (!p.exact[i].take(v.blank ? kEngineBlankDouble : v.number)) return kNotExact;
    }
  if (f.group >= 0) {
    const EngineValue& g = values[f.group];
    // As a reader with 256 bytes gets it: at most 255, up to a NUL.
    const size_t n = g.blank ? 0 : g.length < 255 ? g.length : 255;
    p.key.assign(g.text, strnlen(g.text, n));
  }
  auto [it, added] = p.index.try_emplace(p.key, p.groups.size());
  if (added) {
    p.groups.push_back(p.key);
    p.sums.resize(p.sums.size() + static_cast<size_t>(p.q.sum_count), 0.0);
  }
  double* sums = p.sums.data() + it->second * static_cast<size_t>(p.q.sum_count);
  for (short k = 0; k < p.q.sum_count; ++k) {
    const EngineSum& s = p.q.sums[k];
    if (f.date[k] >= 0) {
      const EngineValue& d = values[f.date[k]];
      const DateValue day = d.blank ? kEngineBlankDate : d.integer;
      if (day < s.from || day > s.to) continue;
    }
    const EngineValue& v = values[f.value[k]];
    if (!v.blank && !std::isnan(v.number)) sums[k] += v.number;
  }
  if (p.q.progress && ++p.seen % kProgressEvery == 0) p.q.progress(p.q.context);
  return 0;
}

short select_sums_in_one_pass(TableHandle source, const std::vector<FieldDef>& defs, const EngineSumsRequest& q) {
  const ReadFields fields(q);
  Pass pass(q, fields);
  // In any order only where the order cannot matter: the groups' order is
  // not asked for, and the values are seldom fractions (not currency).
  pass.any_order = !q.groups_in_order;
  for (short k = 0; k < q.sum_count; ++k)
    if (defs[static_cast<size_t>(q.sums[k].field) - 1].kind == '$') pass.any_order = false;
  const short count = static_cast<short>(fields.list.size());
  short code = pass.any_order ? table_select_each_any_order(source, count, fields.list.data(), q.filter_count,
                                                            q.filters, add_record, &pass)
                              : kNotExact;
  if (code == kNotExact) {
    pass.clear();
    pass.any_order = false;
    code = table_select_each(source, count, fields.list.data(), q.filter_count, q.filters, add_record, &pass);
  }
  if (code) return code;
  if (q.progress) q.progress(q.context);
  for (size_t i = 0; i < pass.groups.size(); ++i) {
    EngineValue group;
    group.text = pass.groups[i].c_str();
    group.length = pass.groups[i].size();
    group.blank = group.length == 0;
    if (short c = q.visit(q.context, group, pass.sums.data() + i * static_cast<size_t>(q.sum_count))) return c;
  }
  return kEngineOk;
}

}  // namespace

short table_select_sums(TableHandle source, const EngineSumsRequest& q) {
  if (!engine_state().initialised) return kEngineNotInitialised;
  if (!q.visit || q.sum_count < 0 || q.sum_count > kMaxSums || (q.sum_count > 0 && !q.sums))
    return kEngineInvalidArgument;
  std::vector<FieldDef> defs;
  if (short code = select_schema_of(source, &defs)) return code;
  std::vector<FieldHandle> read;
  if (q.group_field) read.push_back(q.group_field);
  for (short k = 0; k < q.sum_count; ++k) {
    read.push_back(q.sums[k].field);
    if (q.sums[k].date_field) read.push_back(q.sums[k].date_field);
  }
  if (read.empty()) read.push_back(1);
  if (short code = select_check_filters(defs, static_cast<short>(read.size()), read.data(), q.filter_count, q.filters))
    return code;
  auto kind = [&](FieldHandle f) { return defs[static_cast<size_t>(f) - 1].kind; };
  if (q.group_field && kind(q.group_field) != 'A') return kEngineTypeMismatch;
  for (short k = 0; k < q.sum_count; ++k) {
    const char v = kind(q.sums[k].field);
    if ((v != 'N' && v != '$') || (q.sums[k].date_field && kind(q.sums[k].date_field) != 'D'))
      return kEngineTypeMismatch;
  }
  const EngineBackend& backend = *table_of(source)->backend;
  bool done = false;
  short code = backend.select_sums ? backend.select_sums(source, q, &done) : kEngineOk;
  if (!code && !done) code = select_sums_in_one_pass(source, defs, q);
  if (code) return code;
  const short first = record_first(source);
  return first == kEngineEmptyTable ? kEngineOk : first;
}
