#include "maint/note_restore.h"

#include <cstring>

#include "forms/text_field.h"
#include "maint/maint_dialogs.h"
#include "screen/fixed_text.h"
#include "screen/key_source.h"
#include "screen/prompts.h"

NoteRestore::NoteRestore(TableId table_id_)
    : table_id(table_id_), file{}, notes(0), notes_record(0), backup(0), backup_record(0), failed(0) {}

bool NoteRestore::check(ErrorCode code) {
  if (code == 0) return true;
  show_error(code);
  failed = 1;
  return false;
}

int16_t NoteRestore::dialog() {
  Window w = maint_window(150, 196, 3);
  window_open(&w);
  window_text(&w, 48, 30, "请输入恢复的库文件", 14);
  int16_t confirmed = 0;
  {
    TextField name(200, 252, 24, 12, 1);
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
    clear_maint_hint();
  }
  window_close(&w);
  return confirmed;
}

bool NoteRestore::same_structure() {
  short note_fields = 0, backup_fields = 0;
  if (!check(table_field_count(notes, &note_fields)) || !check(table_field_count(backup, &backup_fields))) return false;
  bool same = note_fields == backup_fields;
  for (short n = 1; same && n <= note_fields; ++n) {
    char note_name[26] = {}, backup_name[26] = {}, note_type[6] = {}, backup_type[6] = {};
    if (!check(field_name(notes, n, sizeof note_name, note_name)) ||
        !check(field_name(backup, n, sizeof backup_name, backup_name)) ||
        !check(field_type(notes, n, sizeof note_type, note_type)) ||
        !check(field_type(backup, n, sizeof backup_type, backup_type)))
      return false;
    same = std::strcmp(note_name, backup_name) == 0 && std::strcmp(note_type, backup_type) == 0;
  }
  // A stock-out backup has the stock-in notes' types under other names: its
  // records would land in the wrong fields.
  if (!same) (void)check(kErrStructureDiffers);
  return same;
}

void NoteRestore::append_all() {
  for (;;) {
    if (!check(record_get(backup, backup_record))) return;
    if (!check(recbuf_copy(backup_record, notes_record))) return;
    short code = record_append(notes, notes_record);
    if (code == kErrKeyViolation) {
      // Which note stopped the restore, so that the user can find it.
      char number[32] = {};
      (void)get_alpha(backup_record, 1, sizeof number, number);
      show_error_about(code, number);
      failed = 1;
      return;
    }
    if (!check(code)) return;
    code = record_next(backup);
    if (code == kErrEndOfTable) break;
    if (!check(code)) return;
  }
  show_maint_done("恢复数据库已完成");
}

int16_t NoteRestore::restore_run() {
  if (!dialog()) return 1;
  short exists = 0;
  if (!check(table_exists(file, &exists))) return 1;
  if (!exists) {
    show_error(kErrTableNotFound);
    return 1;
  }
  if (!check(table_open(table_name(table_id), &notes, 0, 0))) return 1;
  if (!check(recbuf_open(notes, &notes_record))) {
    (void)table_close(notes);
    return 1;
  }
  bool backup_open = check(table_open(file, &backup, 0, 0));
  bool backup_record_open = backup_open && check(recbuf_open(backup, &backup_record));
  if (!failed && same_structure()) append_all();
  if (backup_record_open) (void)check(recbuf_close(backup_record));
  (void)check(recbuf_close(notes_record));
  if (backup_open) (void)check(table_close(backup));
  (void)check(table_close(notes));
  return failed ? 1 : 0;
}
