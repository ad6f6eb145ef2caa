// Backup, restore and clearing of the note tables on a demo installation: the
// tables are read back through the table tool and compared record for record
// with the notes they came from.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "maint/note_backup.h"
#include "maint/note_clearing.h"
#include "maint/note_restore.h"
#include "platform/engine/engine.h"
#include "screen/key_source.h"
#include "tables/table_directory.h"
#include "tests/support/installation.h"

namespace {

// Where the texts of the dialogues appear: the done and question windows, the
// error box's line, the yes/no prompt.
const std::vector<ScreenProbe> kProbes = {
    {188, 234, 16, 14}, {188, 248, 32, 15}, {184, 350, 56, 12}, {184, 274, 48, 12}};

bool file_exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Column of a field in an exported header line.
int column_of(const std::string& header, const std::string& field) {
  int column = 0;
  size_t start = 0;
  for (;;) {
    size_t comma = header.find(',', start);
    if (header.substr(start, comma - start) == field) return column;
    if (comma == std::string::npos) return -1;
    start = comma + 1;
    ++column;
  }
}

// The cell of an exported row (no quoted commas in the notes' dates and numbers).
std::string cell(const std::string& row, int column) {
  size_t start = 0;
  for (int i = 0; i < column; ++i) start = row.find(',', start) + 1;
  return row.substr(start, row.find(',', start) - start);
}

// The exported rows whose BOOKDATE lies in first..last (ISO dates), header first.
std::vector<std::string> in_range(const std::vector<std::string>& rows, const std::string& first,
                                  const std::string& last) {
  std::vector<std::string> kept;
  if (rows.empty()) return kept;
  kept.push_back(rows[0]);
  int date = column_of(rows[0], "BOOKDATE");
  for (size_t i = 1; i < rows.size(); ++i) {
    std::string d = cell(rows[i], date);
    if (d >= first && d <= last) kept.push_back(rows[i]);
  }
  return kept;
}

std::string digits(const std::string& iso) { return iso.substr(0, 4) + iso.substr(5, 2) + iso.substr(8, 2); }

class NoteMaintenance : public InstalledTest {
 protected:
  // The keys of a backup dialogue answered with 'y', and the key of the done window.
  std::vector<uint16_t> backup_keys(const std::string& file, const std::string& first, const std::string& last) {
    std::vector<uint16_t> k = text(file);
    k.push_back(kKeyDown);
    for (uint16_t c : text(digits(first))) k.push_back(c);
    k.push_back(kKeyDown);
    for (uint16_t c : text(digits(last))) k.push_back(c);
    k.insert(k.end(), {kKeyEsc, 'y', kKeyEnter});
    return k;
  }
  int16_t backup(TableId notes, const std::vector<uint16_t>& k) {
    keys(k);
    NoteBackup b(notes, 8);
    return b.backup_run();
  }
  int16_t restore(TableId notes, const std::string& file, std::vector<uint16_t> more = {kKeyEnter}) {
    std::vector<uint16_t> k = text(file);
    k.push_back(kKeyEnter);
    k.insert(k.end(), more.begin(), more.end());
    keys(k);
    NoteRestore r(notes);
    return r.restore_run();
  }
  int16_t clear(TableId notes, std::vector<uint16_t> k) {
    keys(k);
    NoteClearing c(notes);
    return c.clearing_run();
  }
};

TEST_F(NoteMaintenance, BackupHoldsExactlyTheNotesOfTheRangeEndsIncluded) {
  struct Case {
    const char* file;
    const char* first;
    const char* last;
    size_t notes;
  };
  // March; a range whose ends are the dates of CK260002 and CK260005; a range without notes.
  for (const Case& c :
       {Case{"A:\\OUT9703", "2026-03-01", "2026-03-31", 3}, Case{"A:\\ENDS", "2026-01-19", "2026-02-27", 4},
        Case{"B:\\NONE", "2026-01-01", "2026-01-05", 0}}) {
    SCOPED_TRACE(c.file);
    watch(kProbes);
    EXPECT_EQ(0, backup(kStockOut, backup_keys(c.file, c.first, c.last)));
    EXPECT_TRUE(seen("备份数据库已完成"));
    std::string name = std::string(c.file).substr(3);
    ASSERT_TRUE(file_exists(install() + "/FLOPPY/" + name + ".DB"));
    std::vector<std::string> expected = in_range(exported("DATA/OUPTSTOR"), c.first, c.last);
    EXPECT_EQ(c.notes + 1, expected.size());
    EXPECT_EQ(expected, exported("FLOPPY/" + name));
  }
}

TEST_F(NoteMaintenance, EscThenNGoesBackToTheFieldWithTheTypedValuesKept) {
  // After 'n' the focus is on the first date again: Down reaches the last date.
  std::vector<uint16_t> k = text("A:\\KEPT");
  k.push_back(kKeyDown);
  for (uint16_t c : text("20260301")) k.push_back(c);
  k.insert(k.end(), {kKeyEsc, 'n', kKeyDown});
  for (uint16_t c : text("20260331")) k.push_back(c);
  k.insert(k.end(), {kKeyEsc, 'y', kKeyEnter});
  EXPECT_EQ(0, backup(kStockOut, k));
  EXPECT_EQ(in_range(exported("DATA/OUPTSTOR"), "2026-03-01", "2026-03-31"), exported("FLOPPY/KEPT"));
}

TEST_F(NoteMaintenance, AbandonedOrReversedBackupWritesNothing) {
  watch(kProbes);
  std::vector<uint16_t> esc = text("A:\\GONE");
  esc.insert(esc.end(), {kKeyEsc, kKeyEsc});
  EXPECT_EQ(1, backup(kStockOut, esc));
  // A reversed range: error 148, then the dialogue again, left with Esc Esc.
  std::vector<uint16_t> reversed = backup_keys("A:\\GONE", "2026-03-31", "2026-03-01");
  reversed.back() = kKeyEnter;  // the error box
  reversed.insert(reversed.end(), {kKeyEsc, kKeyEsc});
  EXPECT_EQ(1, backup(kStockOut, reversed));
  EXPECT_TRUE(seen("148"));
  EXPECT_FALSE(seen("备份数据库已完成"));
  EXPECT_FALSE(file_exists(install() + "/FLOPPY/GONE.DB"));
}

TEST_F(NoteMaintenance, BackupTargetsThatWouldLoseDataAreRefused) {
  const std::vector<std::string> store = exported("DATA/STORE");
  const std::vector<std::string> march = in_range(exported("DATA/OUPTSTOR"), "2026-03-01", "2026-03-31");
  watch(kProbes);
  // A table of the installation, written as the user would write it.
  for (const char* file : {"DATA\\STORE", "C:\\DATA\\store", "DATA/OUPTSTOR"}) {
    std::vector<uint16_t> k = backup_keys(file, "2026-03-01", "2026-03-31");
    EXPECT_EQ(1, backup(kStockOut, k)) << file;
  }
  EXPECT_TRUE(seen("不能备份到系统的数据表上"));
  EXPECT_EQ(store, exported("DATA/STORE"));
  // CONFIG and every other table of the installation, by the folder it lies in,
  // whatever the name; and a target outside the folders of the drives.
  const std::vector<std::string> config = exported("CONFIG");
  for (const char* file : {"C:\\CONFIG", "A:\\..\\CONFIG", "C:\\SYSTEM\\ANYNAME", "A:\\..\\..\\OUTSIDE"}) {
    std::vector<uint16_t> k = backup_keys(file, "2026-03-01", "2026-03-31");
    EXPECT_EQ(1, backup(kStockOut, k)) << file;
  }
  EXPECT_TRUE(seen("备份须在驱动器的目录中"));
  EXPECT_EQ(config, exported("CONFIG"));
  EXPECT_FALSE(file_exists(install() + "/SYSTEM/ANYNAME.DB"));
  EXPECT_FALSE(file_exists(install() + "/../OUTSIDE.DB"));
  EXPECT_EQ(march, in_range(exported("DATA/OUPTSTOR"), "2026-03-01", "2026-03-31"));

  // An existing backup is replaced by the new one, with no further question.
  ASSERT_EQ(0, backup(kStockOut, backup_keys("A:\\OLD", "2026-01-01", "2026-01-31")));
  ASSERT_NE(march, exported("FLOPPY/OLD"));
  std::vector<uint16_t> k = backup_keys("A:\\OLD", "2026-03-01", "2026-03-31");
  EXPECT_EQ(0, backup(kStockOut, k));
  EXPECT_EQ(k.size(), key_script_position() / 2);  // every key taken by the dialogue and the done message
  EXPECT_EQ(march, exported("FLOPPY/OLD"));
}

TEST_F(NoteMaintenance, BackupIntoAMissingFolderShowsTheEnginesError) {
  watch(kProbes);
  std::vector<uint16_t> k = backup_keys("A:\\NODIR\\OUT", "2026-03-01", "2026-03-31");
  k.back() = kKeyEnter;  // the error box
  EXPECT_EQ(1, backup(kStockOut, k));
  EXPECT_TRUE(seen("目录没有找到"));
  EXPECT_FALSE(seen("备份数据库已完成"));
}

TEST_F(NoteMaintenance, ClearingEscOrNChangesNothingAndYEmptiesOnlyTheNotes) {
  const std::vector<std::string> notes = exported("DATA/INCOSTOR");
  const std::vector<std::string> out_notes = exported("DATA/OUPTSTOR");
  ASSERT_GT(notes.size(), 10u);
  for (uint16_t no : {uint16_t(kKeyEsc), uint16_t('n'), uint16_t('N')}) {
    watch(kProbes);
    EXPECT_EQ(1, clear(kStockIn, {'x', no, 'y'}));
    EXPECT_EQ(2u, key_script_position() / 2);  // 'x' ignored, the answer taken, nothing more read
    EXPECT_FALSE(seen("清理数据库已完成"));
    EXPECT_EQ(notes, exported("DATA/INCOSTOR"));
  }
  EXPECT_EQ(0, clear(kStockIn, {'Y', kKeyEnter}));
  EXPECT_TRUE(seen("清理数据库已完成"));
  EXPECT_EQ(std::vector<std::string>{notes[0]}, exported("DATA/INCOSTOR"));
  EXPECT_EQ(out_notes, exported("DATA/OUPTSTOR"));
}

TEST_F(NoteMaintenance, RestoredTableEqualsTheBackedUpNotes) {
  ASSERT_EQ(0, backup(kStockOut, backup_keys("A:\\OUT9703", "2026-03-01", "2026-03-31")));
  const std::vector<std::string> march = exported("FLOPPY/OUT9703");
  ASSERT_EQ(4u, march.size());
  ASSERT_EQ(0, clear(kStockOut, {'y', kKeyEnter}));
  watch(kProbes);
  EXPECT_EQ(0, restore(kStockOut, "a:\\out9703"));
  EXPECT_TRUE(seen("恢复数据库已完成"));
  EXPECT_EQ(march, exported("DATA/OUPTSTOR"));
}

TEST_F(NoteMaintenance, RestoreIsWholeOrNothingAndCanBeRunAgain) {
  const std::vector<std::string> original = exported("DATA/OUPTSTOR");
  ASSERT_EQ(0, backup(kStockOut, backup_keys("A:\\OUT9703", "2026-03-01", "2026-03-31")));
  ASSERT_EQ(4u, exported("FLOPPY/OUT9703").size());  // CK260006, CK260007, CK260008
  auto remove = [](std::initializer_list<const char*> numbers) {
    TableHandle t;
    RecordHandle r;
    ASSERT_EQ(0, table_open(table_name(kStockOut), &t, 0, 0));
    ASSERT_EQ(0, recbuf_open(t, &r));
    for (const char* number : numbers) {
      ASSERT_EQ(0, put_alpha(r, 1, number));
      ASSERT_EQ(0, search_field(t, r, 1, 0));
      ASSERT_EQ(0, record_delete(t));
    }
    recbuf_close(r);
    table_close(t);
  };
  // Without CK260006 and CK260007 the restore meets CK260008 and keeps none of the three.
  remove({"CK260006", "CK260007"});
  const std::vector<std::string> without = exported("DATA/OUPTSTOR");
  ASSERT_EQ(original.size() - 2, without.size());
  watch(kProbes);
  EXPECT_EQ(1, restore(kStockOut, "A:\\OUT9703"));
  EXPECT_TRUE(seen("键值违例：CK260008"));
  EXPECT_FALSE(seen("恢复数据库已完成"));
  EXPECT_EQ(without, exported("DATA/OUPTSTOR"));
  // Once CK260008 is gone too, the same restore brings all three back.
  remove({"CK260008"});
  EXPECT_EQ(0, restore(kStockOut, "A:\\OUT9703"));
  EXPECT_TRUE(seen("恢复数据库已完成"));
  EXPECT_EQ(original, exported("DATA/OUPTSTOR"));
}

// A backup file changed outside the program: a value its field cannot hold
// stops the restore before any note is appended, naming the note and the field.
TEST_F(NoteMaintenance, RestoreRefusesValuesTheFieldsCannotHold) {
  ASSERT_EQ(0, backup(kStockOut, backup_keys("A:\\OUT9703", "2026-03-01", "2026-03-31")));
  ASSERT_EQ(0, clear(kStockOut, {'y', kKeyEnter}));
  const std::vector<std::string> cleared = exported("DATA/OUPTSTOR");
  struct Case {
    const char* set;
    const char* seen;
  };
  for (const Case& c : {Case{"GOODNAME = CAST(zeroblob(2000) AS TEXT) || 'x'", "CK260008 GOODNAME"},
                        Case{"OUTDATE = 99999999", "CK260008 OUTDATE"}, Case{"OUTDATE = -5", "CK260008 OUTDATE"},
                        Case{"OUTNUM = 'many'", "CK260008 OUTNUM"}}) {
    SCOPED_TRACE(c.set);
    ASSERT_EQ(0, table_copy("A:\\OUT9703", "A:\\CHANGED"));
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open((install() + "/FLOPPY/CHANGED.DB").c_str(), &db));
    std::string sql = std::string("UPDATE data SET ") + c.set + " WHERE OUTNOTENO = CAST('CK260008' AS BLOB)";
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr)) << sqlite3_errmsg(db);
    EXPECT_EQ(1, sqlite3_changes(db));
    sqlite3_close(db);
    watch(kProbes);
    EXPECT_EQ(1, restore(kStockOut, "A:\\CHANGED"));
    EXPECT_TRUE(seen(c.seen));
    EXPECT_FALSE(seen("恢复数据库已完成"));
    EXPECT_EQ(cleared, exported("DATA/OUPTSTOR"));
  }
}

// A backup protected by another installation's passwords is named as such.
TEST_F(NoteMaintenance, RestoreOfAnotherInstallationsBackupSaysSo) {
  ASSERT_EQ(0, backup(kStockOut, backup_keys("A:\\OUT9703", "2026-03-01", "2026-03-31")));
  ASSERT_EQ(0, table_protect("A:\\OUT9703", "another-installation"));
  ASSERT_EQ(0, clear(kStockOut, {'y', kKeyEnter}));
  watch(kProbes);
  EXPECT_EQ(1, restore(kStockOut, "A:\\OUT9703"));
  EXPECT_TRUE(seen("另一安装的备份"));
}

TEST_F(NoteMaintenance, RestoreRefusesAMissingTableAndAForeignStructure) {
  ASSERT_EQ(0, backup(kStockOut, backup_keys("A:\\OUT9703", "2026-03-01", "2026-03-31")));
  const std::vector<std::string> stock_in = exported("DATA/INCOSTOR");
  // The stock-in notes' field types with one name changed, and a note in it.
  {
    TableHandle t;
    ASSERT_EQ(0, table_open(table_name(kStockIn), &t, 0, 0));
    short count = 0;
    ASSERT_EQ(0, table_field_count(t, &count));
    std::vector<std::string> names(count), types(count);
    for (short n = 1; n <= count; ++n) {
      char name[26], type[6];
      ASSERT_EQ(0, field_name(t, n, sizeof name, name));
      ASSERT_EQ(0, field_type(t, n, sizeof type, type));
      names[n - 1] = n == 6 ? "QUANTITY" : name;
      types[n - 1] = type;
    }
    table_close(t);
    std::vector<const char*> n, ty;
    for (short i = 0; i < count; ++i) {
      n.push_back(names[i].c_str());
      ty.push_back(types[i].c_str());
    }
    ASSERT_EQ(0, table_create_keyed("A:\\RENAMED", count, n.data(), ty.data(), 1));
    RecordHandle r;
    ASSERT_EQ(0, table_open("A:\\RENAMED", &t, 0, 0));
    ASSERT_EQ(0, recbuf_open(t, &r));
    ASSERT_EQ(0, put_alpha(r, 1, "RK269999"));
    ASSERT_EQ(0, record_append(t, r));
    table_close(t);
  }
  watch(kProbes);
  // Field names or types that are not the note table's.
  for (const char* file : {"A:\\RENAMED", "A:\\OUT9703"}) {
    EXPECT_EQ(1, restore(kStockIn, file)) << file;
  }
  EXPECT_TRUE(seen("两个数据表的结构不同"));
  EXPECT_EQ(1, restore(kStockIn, "A:\\IN9999"));
  EXPECT_TRUE(seen("未找到该数据表"));
  EXPECT_EQ(1, restore(kStockIn, "A:\\BAD.NAME"));
  EXPECT_TRUE(seen("非法的数据表名"));
  EXPECT_FALSE(seen("恢复数据库已完成"));
  EXPECT_EQ(stock_in, exported("DATA/INCOSTOR"));
}

}  // namespace
