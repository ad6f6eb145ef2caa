#include "maint/note_backup.h"

#include <cstring>

#include "forms/date_field.h"
#include "forms/text_field.h"
#include "forms/text_to_long.h"
#include "maint/maint_dialogs.h"
#include "platform/dos/dos.h"
#include "platform/dos/working_folder.h"
#include "screen/colours.h"
#include "screen/draw.h"
#include "screen/fixed_text.h"
#include "screen/key_source.h"
#include "screen/prompts.h"
#include "tables/table_schema.h"

namespace {

// The working table the backup is built in before it goes under its name: the
// running program's own, in its working folder (two desks may back up at once).
constexpr char kBackupScratchName[] = "BACKNEW";

// Answers of the confirmation window.
enum : int16_t { kAbandoned = 0, kConfirmed = 1, kBackToEditing = 2 };

int16_t ask_confirmation() {
  Window w = maint_window(150, 200, kRed);
  window_open(&w);
  const MaintText texts[] = {{30, 30, "是否确认编辑完成[y/n] ? "}, {60, 54, "ESC - 退出"}};
  maint_texts(&w, texts, 2, kWhite);
  int16_t answer = read_yes_no_esc();
  window_close(&w);
  return answer == 1 ? kConfirmed : answer == 0 ? kBackToEditing : kAbandoned;
}

// The value of characters from .. from + count - 1 of a date text.
int32_t date_part(const char* text, int from, int count) {
  // Four characters and the closing zero, so count must not exceed 4. A text that ends early
  // yields a shorter part.
  char part[5] = {};
  size_t length = std::strlen(text);
  for (int i = 0; i < count && static_cast<size_t>(from + i) < length; ++i) part[i] = text[from + i];
  return text_to_long(part);
}

}  // namespace

NoteBackup::NoteBackup(TableId table_id_, int16_t date_field_)
    : table_id(table_id_), date_field(date_field_), file{}, failed(0), first_date(0), last_date(0) {}

// Runs however backup_run ended, so the dialogue is wiped after an abandoned backup too.
NoteBackup::~NoteBackup() { redraw_maint_work_area(); }

bool NoteBackup::check(ErrorCode code) {
  if (code == 0) return true;
  show_error(code);
  failed = 1;
  return false;
}

int16_t NoteBackup::take_dates(const char* first, const char* last) {
  const char* texts[2] = {first, last};
  DateValue* dates[2] = {&first_date, &last_date};
  for (int i = 0; i < 2; ++i) {
    int32_t year = date_part(texts[i], 0, 4);
    if (year < 100) year += 1900;
    short code = date_encode(static_cast<short>(date_part(texts[i], 5, 2)),
                             static_cast<short>(date_part(texts[i], 8, 2)), static_cast<short>(year), dates[i]);
    if (!check(code)) return 0;
  }
  if (first_date > last_date) {
    // A range that ends before it starts would give an empty backup reported as done.
    show_error(kErrDateOrder);
    return 0;
  }
  return 1;
}

int16_t NoteBackup::dialog() {
  char label[9] = {};
  {
    TableSchema schema(table_id);
    if (schema.schema_open_full() != 0) {
      failed = 1;
      return 0;
    }
    FieldInfo info;
    schema.schema_field(date_field - 1, &info);
    copy_text(label, sizeof label, info.label);
    (void)schema.schema_close();
  }
  draw_text(200, 144, "请输入备份文件的名称", kYellow);
  TextField name(200, 162, 24, kLightRed, kBlue);
  draw_text(200, 180, "请输入起始的", kYellow);
  draw_text(304, 180, label, kYellow);
  DateField first(200, 198, kLightRed, kBlue);
  draw_text(200, 216, "请输入终止的", kYellow);
  draw_text(304, 216, label, kYellow);
  DateField last(200, 234, kLightRed, kBlue);
  Control* controls[3] = {&name, &first, &last};

  int current = 0;
  controls[current]->activate();
  show_hint("请输入备份数据的带驱动器及路径的文件名和需备份的起始时间，↑、↓键上下移动，Esc 键结束。");
  int16_t answer = kAbandoned;
  for (;;) {
    KeyCode key = read_key();
    if (key == kKeyEnter || key == kKeyDown || key == kKeyUp) {
      controls[current]->deactivate();
      current = key == kKeyUp ? (current + 2) % 3 : (current + 1) % 3;
      controls[current]->activate();
    } else if (key == kKeyEsc) {
      controls[current]->deactivate();
      answer = ask_confirmation();
      controls[current]->activate();
      if (answer == kBackToEditing) continue;
      if (answer == kConfirmed) {
        controls[current]->deactivate();
        int16_t taken = take_dates(first.get_value(), last.get_value());
        if (!taken && !failed) {
          // The dates are out of order: back to the first date, every value kept.
          current = 1;
          controls[current]->activate();
          continue;
        }
        if (taken)
          copy_text(file, sizeof file, name.get_value());
        else
          answer = kAbandoned;
        controls[current]->activate();
      }
      break;
    } else {
      (void)controls[current]->handle_key(key);
    }
  }
  controls[current]->deactivate();
  clear_hint();
  return answer == kConfirmed ? 1 : 0;
}

int16_t NoteBackup::target_allowed() {
  // A backup belongs on a drive of the drive map: "A:\..\..\X" would write
  // a table anywhere the user may write.
  if (!dos_within_drive_map(file)) {
    show_error_about(kEngineBadTableName, "备份须在驱动器的目录中");
    return 0;
  }
  // Every folder that holds tables of the installation (CONFIG, STORE, the
  // note tables, ...) is refused as a whole, whatever the table's name: its
  // tables would be replaced by the notes.
  bool installation = dos_same_folder(file, "CONFIG");
  for (TableId id = 0; id < kTableCount && !installation; ++id) installation = dos_same_folder(file, table_name(id));
  if (installation) {
    show_error_about(kEngineBadTableName, "不能备份到系统的数据表上");
    return 0;
  }
  // Any other existing table of that name is an earlier backup: it is replaced.
  return 1;
}

void NoteBackup::copy_range() {
  const TableHandle notes = source.table();
  const RecordHandle note = source.record();
  for (;;) {
    if (!check(record_get(notes, note))) return;
    DateValue date = 0;
    if (!check(get_date(note, date_field, &date))) return;
    if (date >= first_date && date <= last_date) {
      if (!check(recbuf_copy(note, target.record()))) return;
      if (!check(record_append(target.table(), target.record()))) return;
    }
    short code = record_next(notes);
    if (code == kEngineEndOfTable) break;
    if (!check(code)) return;
  }
}

int16_t NoteBackup::backup_run() {
  if (!dialog()) return 1;
  short exists = 0;
  if (table_exists(file, &exists) != 0) {
    show_error(kEngineBadTableName);
    return 1;
  }
  if (!target_allowed()) return 1;
  // The backup is built whole as a working table of this program and only
  // then copied under its name, which the copy replaces in one step: a
  // failure or a kill leaves the old file or none, never a part.
  const char* notes = table_name(table_id);
  FixedText<kTableEntrySize> scratch(working_folder());
  scratch.append(kBackupScratchName);
  const char* building = scratch.c_str();
  if (!check(table_copy(notes, building))) return 1;
  if (!check(table_empty(building))) return 1;
  if (!check(target.open(building))) return 1;
  if (check(engine_begin_bulk(target.table())) && check(source.open(notes))) copy_range();
  (void)check(source.close());
  if (!failed) (void)check(engine_end_bulk(target.table()));
  (void)check(target.close());
  if (!failed && check(table_copy(building, file))) show_maint_done("备份数据库已完成");
  (void)table_delete(building);
  return failed ? 1 : 0;
}
