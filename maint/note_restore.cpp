#include "maint/note_restore.h"

#include <cstdio>
#include <cstring>

#include "forms/text_field.h"
#include "maint/maint_dialogs.h"
#include "screen/colours.h"
#include "screen/fixed_text.h"
#include "screen/key_source.h"
#include "screen/prompts.h"

NoteRestore::NoteRestore(TableId table_id_) : table_id(table_id_), file{}, failed(0) {}

bool NoteRestore::check(ErrorCode code) {
  if (code == 0) return true;
  show_error(code);
  failed = 1;
  return false;
}

int16_t NoteRestore::dialog() {
  Window w = maint_window(150, 196, kCyan);
  window_open(&w);
  window_text(&w, 48, 30, "请输入恢复的库文件", kYellow);
  int16_t confirmed = 0;
  {
    TextField name(200, 252, 24, kLightRed, kBlue);
    name.activate();
    show_hint("请输入将要读入到数据库的带驱动器及路径的源文件名称。");
    for (;;) {
      KeyCode key = read_key();
      if (key == kKeyEnter) {
        copy_text(file, sizeof file, name.get_value());
        confirmed = 1;
        break;
      }
      if (key == kKeyEsc) break;
      (void)name.handle_key(key);
    }
    name.deactivate();
    clear_hint();
  }
  window_close(&w);
  return confirmed;
}

// Differing field counts make same false from the start, so the loop never runs and the mismatch
// error is shown. With equal counts the loop stops at the first field whose name or type differs.
bool NoteRestore::same_structure() {
  short note_fields = 0, backup_fields = 0;
  const TableHandle n_table = notes.table(), b_table = backup.table();
  if (!check(table_field_count(n_table, &note_fields)) || !check(table_field_count(b_table, &backup_fields)))
    return false;
  bool same = note_fields == backup_fields;
  for (short n = 1; same && n <= note_fields; ++n) {
    char note_name[26] = {}, backup_name[26] = {}, note_type[6] = {}, backup_type[6] = {};
    if (!check(field_name(n_table, n, sizeof note_name, note_name)) ||
        !check(field_name(b_table, n, sizeof backup_name, backup_name)) ||
        !check(field_type(n_table, n, sizeof note_type, note_type)) ||
        !check(field_type(b_table, n, sizeof backup_type, backup_type)))
      return false;
    same = std::strcmp(note_name, backup_name) == 0 && std::strcmp(note_type, backup_type) == 0;
  }
  // A stock-out backup has the stock-in notes' types under other names: its
  // records would land in the wrong fields.
  if (!same) (void)check(kEngineStructureDiffers);
  return same;
}

void NoteRestore::refuse_note(ErrorCode code, RecordHandle from, const char* field) {
  // Which note stopped the restore, so that the user can find it.
  char number[32] = {};
  (void)get_alpha(from, 1, sizeof number, number);
  char detail[96] = {};
  if (field)
    std::snprintf(detail, sizeof detail, "%s %s", number, field);
  else
    copy_text(detail, sizeof detail, number);
  show_error_about(code, detail);
  failed = 1;
}

bool NoteRestore::all_fit() {
  const TableHandle from_table = backup.table();
  const RecordHandle from = backup.record();
  for (short code = record_first(from_table); code != kEngineEndOfTable; code = record_next(from_table)) {
    if (code == kEngineEmptyTable) return true;
    if (!check(code) || !check(record_get(from_table, from))) return false;
    FieldHandle field = 0;
    code = record_check(from, &field);
    if (code) {
      char name[26] = {};
      (void)field_name(from_table, field, sizeof name, name);
      refuse_note(code, from, name);
      return false;
    }
  }
  return true;
}

void NoteRestore::append_all() {
  const RecordHandle from = backup.record(), into = notes.record();
  // Every note goes in one commit: a failure or a kill part-way leaves the
  // note table as it was, so the restore can simply be run again.
  if (!check(engine_begin_bulk(notes.table()))) return;
  short code = record_first(backup.table());
  for (; code == kEngineOk; code = record_next(backup.table())) {
    if (!check(record_get(backup.table(), from))) return;
    if (!check(recbuf_copy(from, into))) return;
    code = record_append(notes.table(), into);
    if (code == kEngineKeyViolation) {
      refuse_note(code, from, nullptr);
      return;
    }
    if (!check(code)) return;
  }
  if (code != kEngineEndOfTable && code != kEngineEmptyTable && !check(code)) return;
  if (!check(engine_end_bulk(notes.table()))) return;
  show_maint_done("恢复数据库已完成");
}

int16_t NoteRestore::restore_run() {
  if (!dialog()) return 1;
  short exists = 0;
  if (!check(table_exists(file, &exists))) return 1;
  if (!exists) {
    show_error(kEngineTableNotFound);
    return 1;
  }
  if (!check(notes.open(table_name(table_id)))) return 1;
  ErrorCode opened = backup.open(file);
  if (opened == kEngineNoAccess) {
    // Its protection is another installation's: the passwords of this one do not open it.
    show_error_about(opened, "另一安装的备份");
    failed = 1;
  } else if (check(opened) && same_structure() && all_fit()) {
    append_all();
  }
  (void)check(backup.close());
  // Closing the note table before its bulk work ended drops what a failed restore appended.
  ErrorCode closed = notes.close();
  if (!failed) (void)check(closed);
  return failed ? 1 : 0;
}
