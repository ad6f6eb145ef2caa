// The tables of the system by number. An entry is a category digit and a name
// ('1' system tables, '2' code tables, '3' business data) or a bare name in the
// current directory; start-up puts the configured directory in place of the digit.
#pragma once
#include <cstdint>

using TableId = int16_t;

constexpr int kTableCount = 43;
constexpr int kTableEntrySize = 36;

enum : TableId {
  // Business data.
  kGoods = 0,
  kStore = 7,
  kStockIn = 8,
  kStockOut = 9,
  kShortage = 10,
  kLoss = 11,
  kNameCard = 14,
  kManagerDiary = 15,
  // System tables.
  kCodeTran = 16,
  kEngch = 34,
  kSavedQuery = 35,
  kSavedQueryConditions = 36,
  kSavedStatistics = 37,
  kChangeFlags = 40,
  // In the installation directory itself.
  kUsers = 38,
  kOrganize = 39,
  kTmpTable = 41,
  kResultTable = 42,
};

const char* table_name(TableId id);
// Registers the passwords, reads the three directories from CONFIG and expands
// the names; failures are shown in the error box and leave the names as they are.
void load_configuration();
// Back to the entries as built into the program (tests; a new run).
void reset_table_directory();
