// A unit of work over tables of the directory: everything written to them
// between begin and commit is stored together or not at all. The holder
// abandons an uncommitted unit when it goes, on every return path. Results are
// the engine's codes, not shown.
#pragma once
#include <initializer_list>

#include "tables/error_code.h"
#include "tables/table_directory.h"

class UnitOfWork {
 public:
  UnitOfWork() = default;
  ~UnitOfWork() { abandon(); }
  UnitOfWork(const UnitOfWork&) = delete;
  UnitOfWork& operator=(const UnitOfWork&) = delete;

  // Write-locks the tables; 118 when another program keeps one past the busy timeout.
  ErrorCode begin(std::initializer_list<TableId> tables);
  // The same with one more table by its name (a table of ours the directory
  // does not list); it must exist.
  ErrorCode begin(std::initializer_list<TableId> tables, const char* extra);
  // Stores every change of the unit; on a failure none is stored.
  ErrorCode commit();
  // Drops every change of the unit (nothing when none is under way).
  void abandon();
  bool active() const { return active_; }

 private:
  bool active_ = false;
};
