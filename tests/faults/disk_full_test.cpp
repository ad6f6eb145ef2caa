// A full disk during note entry, deletion, reorganisation, a backup and a
// restore of the notes: at every 8 KiB of
// free space from 0 to 480 KiB each operation is stored whole or not at all, an
// operation that is not stored shows the engine's disk-full message, and once
// there is room again every table is intact and the ledger agrees.
//
// Each step runs in a child process with a user and mount namespace of its own,
// on a small tmpfs holding a copy of the demo installation and a filler file
// that leaves exactly the free space of the step. Where namespaces cannot be
// made (a container without them), the test is skipped.
#include <fcntl.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "maint/note_backup.h"
#include "maint/note_restore.h"
#include "platform/clock/clock.h"
#include "platform/dos/dos.h"
#include "platform/dos/settings.h"
#include "platform/engine/engine.h"
#include "screen/key_source.h"
#include "shell/inventory_tables.h"
#include "tables/open_table.h"
#include "tables/table_directory.h"
#include "tests/faults/own_namespace.h"
#include "tests/support/fixture.h"
#include "tests/support/screen_text.h"
#include "tools/table/ledger_check.h"

namespace {

namespace fs = std::filesystem;

// What the child found, as its exit status.
enum Outcome : int {
  kStored = 0,     // the operation is stored whole
  kNotStored = 1,  // nothing of it is stored, and the disk-full message was shown
  kNoSpace = 10,   // the step could not be set up
  kHalf = 20,      // part of the operation is stored
  kSilent = 21,    // not stored, and no disk-full message
  kBroken = 22,    // a table fails its integrity check or the ledger disagrees
  kNoNamespace = 30,
};

// Leaves free bytes on the file system of dir with a filler file.
bool leave_free(const std::string& dir, long long free_bytes) {
  struct statvfs vfs;
  if (statvfs(dir.c_str(), &vfs) != 0) return false;
  long long now = static_cast<long long>(vfs.f_bavail) * static_cast<long long>(vfs.f_frsize);
  if (now < free_bytes) return false;
  int fd = ::open((dir + "/FILLER").c_str(), O_WRONLY | O_CREAT, 0600);
  if (fd < 0) return false;
  bool ok = now == free_bytes || posix_fallocate(fd, 0, now - free_bytes) == 0;
  ::close(fd);
  return ok;
}

std::string g_box_line;
void watch_error_box(uint64_t, uint32_t wait) {
  if (wait != kKeyPauseMs) return;
  std::string line = screen_text(184, 350, 30, 12);
  if (line.find("错误") != std::string::npos && g_box_line.find(line) == std::string::npos) g_box_line += line + "|";
}

struct StoreRow {
  double stock = 0, month_in = 0;
  bool found = false;
};

StoreRow store_row(const char* goods) {
  StoreRow row;
  OpenTable t;
  if (t.open(table_name(kStore)) || put_alpha(t.record(), 1, goods) || search_field(t.table(), t.record(), 1, 0) ||
      record_get(t.table(), t.record()))
    return row;
  row.found = true;
  get_double(t.record(), 21, &row.stock);
  get_double(t.record(), 19, &row.month_in);
  return row;
}

bool note_exists(TableId table, const char* number) {
  OpenTable t;
  return !t.open(table_name(table)) && !put_alpha(t.record(), 1, number) &&
         search_field(t.table(), t.record(), 1, 0) == 0;
}

double month_in_total() {
  OpenTable t;
  double total = 0;
  if (t.open(table_name(kStore))) return -1;
  for (short rc = record_first(t.table()); rc == 0; rc = record_next(t.table())) {
    double v = 0;
    if (record_get(t.table(), t.record()) || get_double(t.record(), 19, &v)) return -1;
    total += v;
  }
  return total;
}

bool tables_intact(const std::string& dir) {
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    std::string path = entry.path().string();
    if (path.size() < 3 || path.compare(path.size() - 3, 3, ".DB") != 0) continue;
    sqlite3* db = nullptr;
    bool ok = false;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      ok = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
           sqlite3_step(st) == SQLITE_ROW &&
           std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0;
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    if (!ok) return false;
  }
  return true;
}

enum class Operation { kEntry, kDeletion, kReorganisation, kBackup, kRestore };

RecordNumber count_of(const char* table) {
  OpenTable t;
  RecordNumber n = -1;
  if (t.open(table) || table_record_count(t.table(), &n)) return -1;
  return n;
}

std::vector<uint16_t> keys_of(const std::string& text) {
  std::vector<uint16_t> keys;
  for (char c : text) keys.push_back(static_cast<uint8_t>(c));
  return keys;
}

// The child: one operation at one free space. Never returns.
[[noreturn]] void run_step(const std::string& pristine, const std::string& mount_point, Operation op,
                           long long free_bytes) {
  if (!own_namespace()) _exit(kNoNamespace);
  if (mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=16m") != 0) _exit(kNoNamespace);
  const std::string inst = mount_point + "/inst";
  std::error_code ec;
  fs::copy(pristine, inst, fs::copy_options::recursive, ec);
  if (ec || chdir(inst.c_str()) != 0) _exit(kNoSpace);
  engine_exit();
  engine_init();
  settings_clear();
  reset_table_directory();
  settings_load("STOREDOC.INI");
  load_configuration();
  const StoreRow iron = store_row("JD0006"), soymilk = store_row("JD0007");
  const double month_in = month_in_total();
  const RecordNumber out_notes = count_of(table_name(kStockOut));
  if (op == Operation::kRestore) {
    // The restore brings back a backup of every stock-out note into an empty note table.
    if (table_copy(table_name(kStockOut), "A:\\ALLOUT") || table_empty(table_name(kStockOut))) _exit(kNoSpace);
  }
  engine_exit();
  engine_init();
  settings_load("STOREDOC.INI");
  load_configuration();
  if (!leave_free(mount_point, free_bytes)) _exit(kNoSpace);

  g_box_line.clear();
  clock_set_wait_hook(watch_error_box);
  InventoryTables tables;
  std::vector<uint16_t> keys;
  if (op == Operation::kEntry) {
    keys = keys_of("RK261201");
    for (const char* field : {"JD0007", "228", "10"}) {
      keys.push_back(kKeyDown);
      for (uint16_t k : keys_of(field)) keys.push_back(k);
    }
    keys.push_back(kKeyEsc);
    keys.push_back('y');
  } else if (op == Operation::kDeletion) {
    keys = keys_of("RK260035");  // 21 irons, this month
    keys.push_back(kKeyEnter);
    keys.push_back('y');
  } else if (op == Operation::kBackup) {
    keys = keys_of("A:\\OUT9703");
    for (const char* date : {"20260301", "20260331"}) {
      keys.push_back(kKeyDown);
      for (uint16_t k : keys_of(date)) keys.push_back(k);
    }
    keys.push_back(kKeyEsc);
    keys.push_back('y');
  } else if (op == Operation::kRestore) {
    keys = keys_of("A:\\ALLOUT");
    keys.push_back(kKeyEnter);
  } else {
    keys.assign(12, 'N');
  }
  // Keys enough for every message and error box on the way.
  for (int i = 0; i < 8; ++i) keys.push_back(kKeyEsc);
  std::vector<uint8_t> bytes;
  for (uint16_t k : keys) {
    bytes.push_back(static_cast<uint8_t>(k & 0xFF));
    bytes.push_back(static_cast<uint8_t>(k >> 8));
  }
  key_script_set_bytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (op == Operation::kEntry)
    tables.stock_in_entry();
  else if (op == Operation::kDeletion)
    tables.stock_in_deletion();
  else if (op == Operation::kBackup)
    NoteBackup(kStockOut, 8).backup_run();
  else if (op == Operation::kRestore)
    NoteRestore(kStockOut).restore_run();
  else
    tables.reorganise(0);
  clock_set_wait_hook(nullptr);
  engine_exit();

  // Room again: every table is read (any unit journal settled) and checked.
  ::unlink((mount_point + "/FILLER").c_str());
  engine_init();
  settings_clear();
  reset_table_directory();
  settings_load("STOREDOC.INI");
  load_configuration();
  int outcome = kStored;
  if (op == Operation::kEntry) {
    bool note = note_exists(kStockIn, "RK261201");
    StoreRow now = store_row("JD0007");
    bool moved = now.stock == soymilk.stock + 10 && now.month_in == soymilk.month_in + 10;
    bool still = now.stock == soymilk.stock && now.month_in == soymilk.month_in;
    outcome = note && moved ? kStored : !note && still ? kNotStored : kHalf;
  } else if (op == Operation::kDeletion) {
    bool note = note_exists(kStockIn, "RK260035");
    StoreRow now = store_row("JD0006");
    outcome = !note && now.stock == iron.stock - 21 && now.month_in == iron.month_in - 21 ? kStored
              : note && now.stock == iron.stock && now.month_in == iron.month_in          ? kNotStored
                                                                                          : kHalf;
  } else if (op == Operation::kBackup) {
    // The March notes: CK260006, CK260007 and CK260008.
    const RecordNumber n = count_of("A:\\OUT9703");
    outcome = n == 3 ? kStored : n == -1 ? kNotStored : kHalf;
  } else if (op == Operation::kRestore) {
    const RecordNumber n = count_of(table_name(kStockOut));
    outcome = n == out_notes ? kStored : n == 0 ? kNotStored : kHalf;
  } else {
    double now = month_in_total();
    outcome = now == 0 ? kStored : now == month_in ? kNotStored : kHalf;
  }
  if (outcome == kNotStored && g_box_line.find("41") == std::string::npos) outcome = kSilent;
  // Stock-out notes restored or not, the ledger sees them cleared until they are back.
  const bool ledger_applies = op != Operation::kRestore || outcome == kStored;
  if (outcome <= kNotStored && ledger_applies) {
    FILE* sink = std::fopen("/dev/null", "w");
    if (ledger_check(inst, "2026-12-22", sink, sink) != 0) outcome = kBroken;
    if (sink) std::fclose(sink);
  }
  engine_exit();
  if (outcome <= kNotStored && !tables_intact(inst)) outcome = kBroken;
  _exit(outcome);
}

class DiskFull : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    pristine_ = dir_.file("pristine");
    ASSERT_EQ(0, run_command(bin_path("storedoc-install") + " " + pristine_ + " >/dev/null"));
    dos_set_fixed_date(DosDate{2026, 12, 22});
  }
  void TearDown() override {
    dos_set_fixed_date(DosDate{0, 0, 0});
    ScreenTest::TearDown();
  }
  // Runs the operation at every step; counts of each outcome.
  void every_step(Operation op) {
    const std::string mount_point = dir_.file("disk");
    fs::create_directories(mount_point);
    int stored = 0, not_stored = 0;
    for (long long kib = 0; kib <= 480; kib += 8) {
      pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) run_step(pristine_, mount_point, op, kib * 1024);
      int status = 0;
      waitpid(child, &status, 0);
      ASSERT_TRUE(WIFEXITED(status)) << kib << " KiB: the step ended by signal " << WTERMSIG(status);
      int outcome = WEXITSTATUS(status);
      if (outcome == kNoNamespace) GTEST_SKIP() << "no user and mount namespaces here";
      ASSERT_NE(outcome, kNoSpace) << kib << " KiB: could not set up the step";
      EXPECT_LE(outcome, kNotStored) << kib << " KiB free: outcome " << outcome;
      stored += outcome == kStored;
      not_stored += outcome == kNotStored;
    }
    // The range reaches from a disk too full for the operation to one with room.
    EXPECT_GT(stored, 0);
    EXPECT_GT(not_stored, 0);
  }

  std::string pristine_;
};

TEST_F(DiskFull, NoteEntryIsWholeOrAbsent) { every_step(Operation::kEntry); }
TEST_F(DiskFull, DeletionWithTakeBackIsWholeOrAbsent) { every_step(Operation::kDeletion); }
TEST_F(DiskFull, ReorganisationIsWholeOrAbsent) { every_step(Operation::kReorganisation); }
TEST_F(DiskFull, BackupIsWholeOrAbsent) { every_step(Operation::kBackup); }
TEST_F(DiskFull, RestoreIsWholeOrAbsent) { every_step(Operation::kRestore); }

}  // namespace
