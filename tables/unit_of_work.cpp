#include "tables/unit_of_work.h"

#include "platform/engine/engine.h"

ErrorCode UnitOfWork::begin(std::initializer_list<TableId> tables) { return begin(tables, nullptr); }

ErrorCode UnitOfWork::begin(std::initializer_list<TableId> tables, const char* extra) {
  abandon();
  const char* names[16];
  short count = 0;
  for (TableId id : tables)
    if (count < 15) names[count++] = table_name(id);
  if (extra) names[count++] = extra;
  ErrorCode code = engine_begin_unit(names, count);
  active_ = code == 0;
  return code;
}

ErrorCode UnitOfWork::commit() {
  if (!active_) return 0;
  active_ = false;
  return engine_commit_unit();
}

void UnitOfWork::abandon() {
  if (active_) engine_abandon_unit();
  active_ = false;
}
